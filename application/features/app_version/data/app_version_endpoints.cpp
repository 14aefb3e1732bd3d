#include "features/app_version/data/app_version_endpoints.h"

#include "core/network/api.h"
#include "core/network/query_builder.h"

namespace brakenvale {

QString AppVersionEndpoints::latestVersion(const QString& platform) const {
    return QueryBuilder().text("platform", platform).appendTo(m_api.at(QStringLiteral("/latest-version")));
}

} // namespace brakenvale
