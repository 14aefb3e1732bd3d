/*
 * Loads one user's sharing details through the shared tab loader, which supplies the loading and
 * failure states and drops outdated answers.
 */
#include "features/user_details/presentation/user_sharing_bloc.h"

#include "features/user_details/presentation/user_tab_load.h"

namespace brakenvale {

UserSharingBloc::UserSharingBloc(std::shared_ptr<GetUserSharingDetails> getDetails, QObject* parent)
    : Bloc(UserSharingState{}, parent), m_getDetails(std::move(getDetails)), m_loads(this) {
    on<LoadUserSharingDetails>([this](LoadUserSharingDetails event, Emitter<UserSharingState> emit) {
        return loadUserTab(
            std::move(emit), &m_loads, [get = m_getDetails, id = event.userId] { return (*get)(id); },
            [](UserSharingState& next, const UserSharingDetails& details) {
                // The next state starts empty, so both lists come from this answer and nothing of
                // a previous user remains.
                next.plSharing = details.plSharing;
                next.brokerageSharing = details.brokerageSharing;
            });
    });
}

} // namespace brakenvale
