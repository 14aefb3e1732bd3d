#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/user_details/domain/user_sharing_details.h"

#include <memory>
#include <variant>

namespace brakenvale {

struct LoadUserSharingDetails {
    QString userId;
};

struct UserSharingLoaded {
    QList<UserSharingInfo> plSharing;
    QList<UserSharingInfo> brokerageSharing;
    bool operator==(const UserSharingLoaded&) const = default;
};
using UserSharingInitial = StateInitial<UserSharingLoaded>;
using UserSharingLoading = StateLoading<UserSharingLoaded>;
using UserSharingError = StateError<UserSharingLoaded>;

using UserSharingState = std::variant<UserSharingInitial, UserSharingLoading, UserSharingLoaded, UserSharingError>;

// How a user's profit and loss and brokerage split, as of the user's cached details; the newest
// load wins.
class UserSharingBloc final : public Bloc<UserSharingState, LoadUserSharingDetails> {
    Q_OBJECT
public:
    explicit UserSharingBloc(std::shared_ptr<GetUserSharingDetails> getDetails, QObject* parent = nullptr);

private:
    std::shared_ptr<GetUserSharingDetails> m_getDetails;
    RequestGeneration m_loads;
};

} // namespace brakenvale
