#include "features/app_version/data/latest_version_remote_data_source.h"
#include "features/app_version/data/latest_version_reply.h"

#include "core/network/api_type.h"
#include "features/app_version/data/app_version_endpoints.h"
#include "features/app_version/domain/app_version_logging.h"

#include <QPointer>

namespace brakenvale {

QCoro::Task<std::optional<LatestAppVersion>> LatestVersionRemoteDataSourceImpl::fetchLatestVersion(QString platform) {
    const QString url = AppVersionEndpoints(m_catalogue).latestVersion(platform);
    const ApiResponse response = co_await m_api.getApi(url);
    const int status = response.statusCode.value_or(0);
    if (status == 0) {
        const QString failure = ApiType::networkFailureMessageFromResponse(response);
        appVersionLog(QStringLiteral("Latest version: check skipped (") + failure + QStringLiteral(")."));
        co_return std::nullopt;
    }
    std::optional<LatestAppVersion> latest = parseLatestVersionResponse(response.data, platform, status);
    co_return latest;
}

} // namespace brakenvale
