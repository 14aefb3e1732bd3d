#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/user_details/domain/user_group_settings.h"

#include <memory>
#include <optional>

namespace brakenvale {

struct LoadUserGroupSettings {
    QString userId{};
};

struct UserGroupSettingsState {
    LoadStatus status = LoadStatus::initial;
    QList<UserGroupSettings> settings{};
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const UserGroupSettingsState&) const = default;
};

// The groups a user may trade, as of the user's cached details; the newest load wins.
class UserGroupSettingsBloc final : public Bloc<UserGroupSettingsState, LoadUserGroupSettings> {
    Q_OBJECT
public:
    explicit UserGroupSettingsBloc(std::shared_ptr<GetUserGroupSettings> getSettings, QObject* parent = nullptr);

private:
    std::shared_ptr<GetUserGroupSettings> m_getSettings;
    RequestGeneration m_loads;
};

} // namespace brakenvale
