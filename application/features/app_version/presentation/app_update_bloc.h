#pragma once

#include "core/state/bloc.h"
#include "features/app_version/domain/app_version_types.h"

#include <memory>
#include <variant>

namespace brakenvale {

class VersionRepository;

struct AppUpdateIdle {
    bool operator==(const AppUpdateIdle&) const = default;
};
struct AppUpdateChecking {
    bool operator==(const AppUpdateChecking&) const = default;
};
struct AppUpdateAvailable {
    LatestAppVersion latest;
    bool operator==(const AppUpdateAvailable&) const = default;
};
using AppUpdateState = std::variant<AppUpdateIdle, AppUpdateChecking, AppUpdateAvailable>;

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
