#include "features/user_details/presentation/user_sharing_bloc.h"

namespace brakenvale {

UserSharingBloc::UserSharingBloc(std::shared_ptr<GetUserSharingDetails> getDetails, QObject* parent)
    : Bloc(UserSharingInitial{}, parent), m_getDetails(std::move(getDetails)), m_loads(this) {
    on<LoadUserSharingDetails>([this](LoadUserSharingDetails event, Emitter<UserSharingState> emit) -> QCoro::Task<> {
        emit(UserSharingLoading{});
        const RequestTicket ticket = m_loads.begin();
        auto reading = (*m_getDetails)(event.userId);
        const Result<UserSharingDetails> details = co_await reading;
        if (!emit.isActive() || !ticket.isCurrent())
            co_return;
        if (details.isFailure())
            emit(UserSharingError{details.failure().message()});
        else
            emit(UserSharingLoaded{details.value().plSharing, details.value().brokerageSharing});
    });
}

} // namespace brakenvale
