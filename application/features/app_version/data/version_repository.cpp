#include "features/app_version/data/version_repository.h"

#include "features/app_version/data/latest_version_remote_data_source.h"
#include "features/app_version/data/patch_updater.h"
#include "features/app_version/domain/app_version_logging.h"

namespace brakenvale {

std::optional<PackageInfo> builtPackageInfo() {
    return PackageInfo{QStringLiteral(BRAKENVALE_VERSION), QString::number(BRAKENVALE_BUILD_NUMBER)};
}

VersionRepositoryImpl::VersionRepositoryImpl(std::shared_ptr<PatchUpdater> updater,
                                             std::shared_ptr<LatestVersionRemoteDataSource> remote,
                                             PackageInfoReader packageInfo)
    : m_updater(std::move(updater)), m_remote(std::move(remote)), m_packageInfo(std::move(packageInfo)) {}

QCoro::Task<AppVersionInfo> VersionRepositoryImpl::getVersionInfo() {
    const std::optional<PackageInfo> package = m_packageInfo ? m_packageInfo() : std::nullopt;
    if (!package) {
        appVersionLog(QStringLiteral("VersionRepository.getVersionInfo failed: package information unavailable"));
        co_return AppVersionInfo::fallback();
    }
    AppVersionInfo info{package->version, package->buildNumber, std::nullopt};
    if (m_updater && m_updater->isAvailable()) {
        const Result<std::optional<int>> patch = co_await m_updater->readCurrentPatch();
        if (patch.isOk())
            info.currentPatchNumber = patch.value();
        else
            appVersionLog(QStringLiteral("VersionRepository: readCurrentPatch failed: ") + patch.failure().message());
    }
    co_return info;
}

QCoro::Task<std::optional<LatestAppVersion>> VersionRepositoryImpl::getLatestVersion(QString platform) {
    if (!m_remote)
        co_return std::nullopt;
    std::optional<LatestAppVersion> latest = co_await m_remote->fetchLatestVersion(platform);
    co_return latest;
}

QCoro::Task<bool> VersionRepositoryImpl::isPatchAvailable() {
    if (!m_updater || !m_updater->isAvailable())
        co_return false;
    const Result<PatchUpdateStatus> status = co_await m_updater->checkForUpdate();
    if (status.isFailure()) {
        appVersionLog(QStringLiteral("VersionRepository.isPatchAvailable failed: ") + status.failure().message());
        co_return false;
    }
    co_return status.value() == PatchUpdateStatus::outdated || status.value() == PatchUpdateStatus::restartRequired;
}

QCoro::Task<> VersionRepositoryImpl::downloadAvailablePatch() {
    if (!m_updater || !m_updater->isAvailable())
        co_return;
    const Result<PatchUpdateStatus> status = co_await m_updater->checkForUpdate();
    if (status.isFailure()) {
        appVersionLog(QStringLiteral("VersionRepository.downloadAvailablePatch failed: ") + status.failure().message());
        co_return;
    }
    if (status.value() != PatchUpdateStatus::outdated)
        co_return;
    const Result<Unit> done = co_await m_updater->update();
    if (done.isFailure())
        appVersionLog(QStringLiteral("VersionRepository.downloadAvailablePatch failed: ") + done.failure().message());
}

} // namespace brakenvale
