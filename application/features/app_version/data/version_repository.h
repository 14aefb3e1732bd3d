#pragma once

#include "features/app_version/domain/app_version_types.h"
#include "features/app_version/domain/version_repository.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

class LatestVersionRemoteDataSource;
class PatchUpdater;

// The package information: version text and build number; none when it cannot be read.
struct PackageInfo {
    QString version{};
    QString buildNumber{};
};
using PackageInfoReader = std::function<std::optional<PackageInfo>()>;

// The version and build number this program was built with.
std::optional<PackageInfo> builtPackageInfo();

class VersionRepositoryImpl : public VersionRepository {
public:
    VersionRepositoryImpl(std::shared_ptr<PatchUpdater> updater, std::shared_ptr<LatestVersionRemoteDataSource> remote,
                          PackageInfoReader packageInfo = builtPackageInfo);

    QCoro::Task<AppVersionInfo> getVersionInfo() override;
    QCoro::Task<std::optional<LatestAppVersion>> getLatestVersion(QString platform) override;
    QCoro::Task<bool> isPatchAvailable() override;
    QCoro::Task<> downloadAvailablePatch() override;

private:
    std::shared_ptr<PatchUpdater> m_updater;
    std::shared_ptr<LatestVersionRemoteDataSource> m_remote;
    PackageInfoReader m_packageInfo;
};

} // namespace brakenvale
