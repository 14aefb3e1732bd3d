/*
 * Answers the version screen's events by moving a VersionState between its loading and loaded
 * forms. A load reads the release's information, then whether a success prompt is due, then
 * whether a patch is waiting, and publishes the three together. A patch check or a handled prompt
 * amends only a state that is already loaded.
 */
#include "features/app_version/version_bloc.h"

#include "features/app_version/patch_prompt_store.h"
#include "features/app_version/version_repository.h"

namespace brakenvale {

VersionBloc::VersionBloc(std::shared_ptr<PatchPromptStore> store, std::shared_ptr<VersionRepository> repository,
                         QObject* parent)
    : Bloc(VersionInitial{}, parent), m_store(std::move(store)), m_repository(std::move(repository)) {
    on<LoadVersionInfo>([this](LoadVersionInfo, Emitter<VersionState> emit) { return onLoad(emit); });
    on<CheckPatchAvailability>(
        [this](CheckPatchAvailability, Emitter<VersionState> emit) { return onCheckPatch(emit); });
    on<PatchRestartPromptHandled>([](PatchRestartPromptHandled, Emitter<VersionState> emit) {
        // The flag is cleared on the state current at this moment; any form but VersionLoaded
        // passes through unchanged.
        emit.update([](VersionState state) {
            if (auto* loaded = std::get_if<VersionLoaded>(&state))
                loaded->showPatchRestartSheet = false;
            return state;
        });
    });
    on<PatchSuccessPromptHandled>([](PatchSuccessPromptHandled, Emitter<VersionState> emit) {
        emit.update([](VersionState state) {
            if (auto* loaded = std::get_if<VersionLoaded>(&state))
                loaded->showPatchSuccessSheet = false;
            return state;
        });
    });
}

QCoro::Task<> VersionBloc::onLoad(Emitter<VersionState> emit) {
    emit(VersionLoading{});
    // Local copies keep both objects alive while the coroutine is suspended, so nothing after a
    // co_await reads a member of the bloc. For the same reason `isActive()` is asked after each
    // wait before going on.
    std::shared_ptr<VersionRepository> repository = m_repository;
    std::shared_ptr<PatchPromptStore> store = m_store;
    const AppVersionInfo info = co_await repository->getVersionInfo();
    if (!emit.isActive())
        co_return;
    bool successDue = false;
    // The store may be null, and then no success prompt is due; the repository is used without
    // such a test and must be set.
    if (store) {
        successDue = co_await store->consumeSuccessIfNeeded(info);
        if (!emit.isActive())
            co_return;
    }
    const bool patch = co_await repository->isPatchAvailable();
    if (!emit.isActive())
        co_return;
    // At most one sheet opens: with a patch waiting and a success due, the restart flag is false
    // and the success flag true.
    emit(VersionLoaded{info, patch, patch && !successDue, successDue});
}

QCoro::Task<> VersionBloc::onCheckPatch(Emitter<VersionState> emit) {
    // Without a loaded state there is nothing to amend, so a full load is queued instead; it asks
    // for the patch itself.
    if (!std::holds_alternative<VersionLoaded>(emit.state())) {
        add(LoadVersionInfo{});
        co_return;
    }
    std::shared_ptr<VersionRepository> repository = m_repository;
    const bool patch = co_await repository->isPatchAvailable();
    if (!emit.isActive())
        co_return;
    // Works on the state as it is after the wait, so a sheet dismissed meanwhile stays dismissed
    // in the test below.
    emit.update([patch](VersionState state) {
        if (auto* loaded = std::get_if<VersionLoaded>(&state)) {
            loaded->patchAvailable = patch;
            loaded->showPatchRestartSheet = patch && !loaded->showPatchSuccessSheet;
        }
        return state;
    });
}

QString versionLineText(const VersionState& state) {
    const auto* loaded = std::get_if<VersionLoaded>(&state);
    if (!loaded)
        return {};
    QString text = QStringLiteral("Version: ") + loaded->info.version + u'.' + loaded->info.buildNumber;
    // Tests that a number is there, not that it is above zero: a patch number 0 would add ".0".
    if (loaded->info.currentPatchNumber)
        text += u'.' + QString::number(*loaded->info.currentPatchNumber);
    return text;
}

} // namespace brakenvale
