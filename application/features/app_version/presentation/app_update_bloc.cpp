#include "features/app_version/presentation/app_update_bloc.h"

#include "features/app_version/domain/version_repository.h"

namespace brakenvale {

AppUpdateBloc::AppUpdateBloc(std::shared_ptr<VersionRepository> repository, QObject* parent)
    : Bloc(AppUpdateState{}, parent), m_repository(std::move(repository)) {
    on<CheckLatestAppVersion>([this](CheckLatestAppVersion, Emitter<AppUpdateState> emit) { return onCheck(emit); });
    on<AppUpdatePromptHandled>([](AppUpdatePromptHandled, Emitter<AppUpdateState> emit) { emit(AppUpdateState{}); });
}

QCoro::Task<> AppUpdateBloc::onCheck(Emitter<AppUpdateState> emit) {
    if (emit.state().status == LoadStatus::loading)
        co_return;
    emit(AppUpdateState{.status = LoadStatus::loading});
    std::shared_ptr<VersionRepository> repository = m_repository;
    const AppVersionInfo info = co_await repository->getVersionInfo();
    if (!emit.isActive())
        co_return;
    const AppVersionIdentity running = AppVersionIdentity::fromVersionAndBuild(info.version, info.buildNumber);
    if (!running.isValid()) {
        emit(AppUpdateState{.status = LoadStatus::loaded});
        co_return;
    }
    const QString platform = latestVersionPlatform();
    const std::optional<LatestAppVersion> latest = co_await repository->getLatestVersion(platform);
    if (!emit.isActive())
        co_return;
    if (latest && latest->identity.isValid() && latest->identity.isNewerThan(running))
        emit(AppUpdateState{.status = LoadStatus::loaded, .latest = *latest});
    else
        emit(AppUpdateState{.status = LoadStatus::loaded});
}

} // namespace brakenvale
