#include "features/app_version/data/app_version_endpoints.h"

#include "core/network/api_root.h"
#include "core/network/query_builder.h"

namespace brakenvale {

QString AppVersionEndpoints::latestVersion(const QString& platform) const {
    return QueryBuilder().text("platform", platform).appendTo(apiAt(m_api, QStringLiteral("/latest-version")));
}

} // namespace brakenvale
