/*
 * Answers its one event by handing the shared tab loader a fetch for the user's groups and a step
 * that stores them in the state.
 */
#include "features/user_details/presentation/user_group_settings_bloc.h"

#include "features/user_details/presentation/user_tab_load.h"

namespace brakenvale {

UserGroupSettingsBloc::UserGroupSettingsBloc(std::shared_ptr<GetUserGroupSettings> getSettings, QObject* parent)
    : Bloc(UserGroupSettingsState{}, parent), m_getSettings(std::move(getSettings)), m_loads(this) {
    on<LoadUserGroupSettings>([this](LoadUserGroupSettings event, Emitter<UserGroupSettingsState> emit) {
        // The getter and id are captured by value because event ends when this handler returns its
        // task.
        return loadUserTab(
            std::move(emit), &m_loads, [get = m_getSettings, id = event.userId] { return (*get)(id); },
            [](UserGroupSettingsState& next, const QList<UserGroupSettings>& settings) { next.settings = settings; });
    });
}

} // namespace brakenvale
