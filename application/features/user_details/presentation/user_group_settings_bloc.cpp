#include "features/user_details/presentation/user_group_settings_bloc.h"

namespace brakenvale {

UserGroupSettingsBloc::UserGroupSettingsBloc(std::shared_ptr<GetUserGroupSettings> getSettings, QObject* parent)
    : Bloc(UserGroupSettingsInitial{}, parent), m_getSettings(std::move(getSettings)), m_loads(this) {
    on<LoadUserGroupSettings>(
        [this](LoadUserGroupSettings event, Emitter<UserGroupSettingsState> emit) -> QCoro::Task<> {
            emit(UserGroupSettingsLoading{});
            const RequestTicket ticket = m_loads.begin();
            auto reading = (*m_getSettings)(event.userId);
            const Result<QList<UserGroupSettings>> settings = co_await reading;
            if (!emit.isActive() || !ticket.isCurrent())
                co_return;
            if (settings.isFailure())
                emit(UserGroupSettingsError{settings.failure().message()});
            else
                emit(UserGroupSettingsLoaded{settings.value()});
        });
}

} // namespace brakenvale
