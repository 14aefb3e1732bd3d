#pragma once

#include "core/network/url_encoding.h"

#include <QString>

namespace brakenvale::api_path {

// A value from outside placed in a URL path, encoded as one segment.
inline QString seg(const QString& value) { return UrlEncoding::pathSegment(value); }
// A numeric id in a URL path.
inline QString num(qint64 value) { return QString::number(value); }

} // namespace brakenvale::api_path
