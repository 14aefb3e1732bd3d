#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/user_details/domain/user_sharing_details.h"

#include <memory>
#include <optional>

namespace brakenvale {

struct LoadUserSharingDetails {
    QString userId{};
};

struct UserSharingState {
    LoadStatus status = LoadStatus::initial;
    QList<UserSharingInfo> plSharing{};
    QList<UserSharingInfo> brokerageSharing{};
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const UserSharingState&) const = default;
};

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
