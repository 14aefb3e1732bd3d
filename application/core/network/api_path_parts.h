#pragma once

#include "core/network/query_builder.h"
#include "core/network/url_encoding.h"

#include <QString>

namespace brakenvale::api_path {

// A value from outside placed in a URL path, encoded as one segment.
inline QString seg(const QString& value) { return UrlEncoding::pathSegment(value); }
// A numeric id in a URL path.
inline QString num(qint64 value) { return QString::number(value); }

// The two dates of a period, each written only when not blank.
inline void appendDateRange(QueryBuilder& query, const QString& dateFrom, const QString& dateTo) {
    query.ifNotBlank("date_from", dateFrom).ifNotBlank("date_to", dateTo);
}

// An order type filter names a type: blank and "all" (any case) do not.
inline bool isRealOrderType(const QString& orderType) {
    const QString trimmed = orderType.trimmed();
    return !trimmed.isEmpty() && trimmed.toLower() != QLatin1String("all");
}

} // namespace brakenvale::api_path
