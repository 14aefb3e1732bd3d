#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "features/app_version/domain/app_version_types.h"

#include <memory>
#include <optional>

namespace brakenvale {

class PatchPromptStore;
class VersionRepository;

// The release's information and the patch flags hold only with LoadStatus::loaded.
struct VersionState {
    LoadStatus status = LoadStatus::initial;
    AppVersionInfo info{};
    bool patchAvailable = false;
    bool showPatchRestartSheet = false;
    bool showPatchSuccessSheet = false;
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const VersionState&) const = default;
};

struct LoadVersionInfo {};
struct CheckPatchAvailability {};
struct PatchRestartPromptHandled {};
struct PatchSuccessPromptHandled {};

// The running release's information for the version line, and the flags that open the patch
// prompts. One per screen that shows the line. A load or a patch check that fails ends in the
// failure state (its message kept in the state only; the line shows nothing for it).
class VersionBloc : public Bloc<VersionState, LoadVersionInfo, CheckPatchAvailability, PatchRestartPromptHandled,
                                PatchSuccessPromptHandled> {
    Q_OBJECT
public:
    VersionBloc(std::shared_ptr<PatchPromptStore> store, std::shared_ptr<VersionRepository> repository,
                QObject* parent = nullptr);

private:
    QCoro::Task<> onLoad(Emitter<VersionState> emit);
    QCoro::Task<> onCheckPatch(Emitter<VersionState> emit);

    std::shared_ptr<PatchPromptStore> m_store;
    std::shared_ptr<VersionRepository> m_repository;
};

// "Version: 1.4.2.17" with ".3" for a running patch; empty for any state but loaded.
QString versionLineText(const VersionState& state);

} // namespace brakenvale
