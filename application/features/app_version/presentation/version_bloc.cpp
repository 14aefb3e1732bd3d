/*
 * Holds the version information and decides which patch sheet is due. A load replaces the whole
 * state; a successful check changes only the patch fields of a loaded one, and a check without a
 * loaded state starts a load instead. Success outranks restart, so the two flags are not raised
 * together.
 */
#include "features/app_version/presentation/version_bloc.h"

#include "features/app_version/domain/app_version_logging.h"
#include "features/app_version/domain/patch_prompt_store.h"
#include "features/app_version/domain/version_repository.h"

#include <exception>
#include <stdexcept>

namespace brakenvale {

VersionBloc::VersionBloc(std::shared_ptr<PatchPromptStore> store, std::shared_ptr<VersionRepository> repository,
                         QObject* parent)
    : Bloc(VersionState{}, parent), m_store(std::move(store)), m_repository(std::move(repository)) {
    on<LoadVersionInfo>([this](LoadVersionInfo, Emitter<VersionState> emit) { return onLoad(emit); });
    on<CheckPatchAvailability>(
        [this](CheckPatchAvailability, Emitter<VersionState> emit) { return onCheckPatch(emit); });
    // `patchAvailable` is left as it is, so the next check that still finds a patch raises the
    // restart flag again.
    on<PatchRestartPromptHandled>([](PatchRestartPromptHandled, Emitter<VersionState> emit) {
        emit.update([](VersionState state) {
            if (state.status == LoadStatus::loaded)
                state.showPatchRestartSheet = false;
            return state;
        });
    });
    on<PatchSuccessPromptHandled>([](PatchSuccessPromptHandled, Emitter<VersionState> emit) {
        emit.update([](VersionState state) {
            if (state.status == LoadStatus::loaded)
                state.showPatchSuccessSheet = false;
            return state;
        });
    });
}

namespace {

// Needs a non-null pointer, as it rethrows the held exception to read it. Anything not derived
// from std::exception gives the fixed text.
QString failureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

QCoro::Task<> VersionBloc::onLoad(Emitter<VersionState> emit) {
    emit(VersionState{.status = LoadStatus::loading});
    // Local copies keep both objects alive across the waits, whatever happens to the members.
    std::shared_ptr<VersionRepository> repository = m_repository;
    std::shared_ptr<PatchPromptStore> store = m_store;
    std::exception_ptr failure;
    try {
        // A null repository takes the same path as a failed call: a log line and the failure
        // state.
        if (!repository)
            throw std::logic_error("no version repository");
        const AppVersionInfo info = co_await repository->getVersionInfo();
        // Tested after each wait, so a handler that is no longer active ends without changing the
        // state.
        if (!emit.isActive())
            co_return;
        bool successDue = false;
        if (store) {
            successDue = co_await store->consumeSuccessIfNeeded(info);
            if (!emit.isActive())
                co_return;
        }
        const bool patch = co_await repository->isPatchAvailable();
        if (!emit.isActive())
            co_return;
        // With a patch available and a success due, only the success flag goes up. Once that is
        // handled, the next check can raise the restart flag.
        emit(VersionState{.status = LoadStatus::loaded,
                          .info = info,
                          .patchAvailable = patch,
                          .showPatchRestartSheet = patch && !successDue,
                          .showPatchSuccessSheet = successDue});
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    appVersionLog(QStringLiteral("VersionBloc._onLoadVersionInfo failed: ") + failureText(failure));
    if (emit.isActive())
        emit(VersionState{.status = LoadStatus::failure,
                          .errorMessage = QStringLiteral("Unable to load version information.")});
}

QCoro::Task<> VersionBloc::onCheckPatch(Emitter<VersionState> emit) {
    // The load asks for the patch as well, so this check is not lost.
    if (emit.state().status != LoadStatus::loaded) {
        add(LoadVersionInfo{});
        co_return;
    }
    std::shared_ptr<VersionRepository> repository = m_repository;
    std::exception_ptr failure;
    try {
        if (!repository)
            throw std::logic_error("no version repository");
        const bool patch = co_await repository->isPatchAvailable();
        if (!emit.isActive())
            co_return;
        // Works on the state as it is after the wait, which may no longer be loaded, hence the
        // second test.
        emit.update([patch](VersionState state) {
            if (state.status == LoadStatus::loaded) {
                state.patchAvailable = patch;
                state.showPatchRestartSheet = patch && !state.showPatchSuccessSheet;
            }
            return state;
        });
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    appVersionLog(QStringLiteral("VersionBloc._onCheckPatchAvailability failed: ") + failureText(failure));
    // Replaces the whole state, so the version information is dropped and the next check begins
    // with a load.
    if (emit.isActive())
        emit(VersionState{.status = LoadStatus::failure,
                          .errorMessage = QStringLiteral("Unable to check for updates.")});
}

QString versionLineText(const VersionState& state) {
    if (state.status != LoadStatus::loaded)
        return {};
    QString text = QStringLiteral("Version: ") + state.info.version + u'.' + state.info.buildNumber;
    if (state.info.currentPatchNumber)
        text += u'.' + QString::number(*state.info.currentPatchNumber);
    return text;
}

} // namespace brakenvale
