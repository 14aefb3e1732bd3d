#pragma once

#include "features/app_version/domain/app_version_types.h"

#include <QJsonValue>
#include <QString>

#include <optional>

namespace brakenvale {

// Reads one latest-version reply: no release for a 404, a "success" of false, another status
// outside 200..299, a missing "data" object or a release whose version is not valid.
std::optional<LatestAppVersion> parseLatestVersionResponse(const QJsonValue& body, const QString& platform,
                                                           int statusCode);

} // namespace brakenvale
