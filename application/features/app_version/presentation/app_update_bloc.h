#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "features/app_version/domain/app_version_types.h"

#include <memory>
#include <optional>

namespace brakenvale {

class VersionRepository;

// `loading` while a check runs; a finished check is `loaded`, with the newer release when there
// is one. Handing the offer back returns to `initial`.
struct AppUpdateState {
    LoadStatus status = LoadStatus::initial;
    std::optional<LatestAppVersion> latest{}; // set only with LoadStatus::loaded, a release newer than the running one
    bool operator==(const AppUpdateState&) const = default;
};

struct CheckLatestAppVersion {};
struct AppUpdatePromptHandled {};

// Whether a newer release than the running one is published. One per application; a check
// that arrives while one runs is dropped.
class AppUpdateBloc : public Bloc<AppUpdateState, CheckLatestAppVersion, AppUpdatePromptHandled> {
    Q_OBJECT
public:
    explicit AppUpdateBloc(std::shared_ptr<VersionRepository> repository, QObject* parent = nullptr);

private:
    QCoro::Task<> onCheck(Emitter<AppUpdateState> emit);

    std::shared_ptr<VersionRepository> m_repository;
};

} // namespace brakenvale
