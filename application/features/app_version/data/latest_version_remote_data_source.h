#pragma once

#include "features/app_version/data/latest_version_reply.h"
#include "features/app_version/domain/app_version_types.h"

#include <QCoroTask>

#include <optional>

namespace brakenvale {

class Api;
class ApiType;

class LatestVersionRemoteDataSource {
public:
    virtual ~LatestVersionRemoteDataSource() = default;
    // The latest release of the platform, or none; never fails otherwise.
    virtual QCoro::Task<std::optional<LatestAppVersion>> fetchLatestVersion(QString platform) = 0;
};

class LatestVersionRemoteDataSourceImpl : public LatestVersionRemoteDataSource {
public:
    LatestVersionRemoteDataSourceImpl(ApiType& api, const Api& catalogue) : m_api(api), m_catalogue(catalogue) {}

    QCoro::Task<std::optional<LatestAppVersion>> fetchLatestVersion(QString platform) override;

private:
    ApiType& m_api;
    const Api& m_catalogue;
};

} // namespace brakenvale
