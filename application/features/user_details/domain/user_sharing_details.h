#pragma once

#include "core/usecases/use_case.h"
#include "features/user_details/data/user_sharing_details_mapper.h"

#include <memory>

namespace brakenvale {

class UserDetailsRepository;

using UserSharingInfo = UserSharingInfoModel;
using UserSharingDetails = UserSharingDetailsModel;

// How a user's profit and loss and brokerage split, from the user's cached details; a user
// without a sharing section gives two empty lists.
class GetUserSharingDetails : public UseCase<UserSharingDetails, QString> {
public:
    explicit GetUserSharingDetails(std::shared_ptr<UserDetailsRepository> details) : m_details(std::move(details)) {}
    QCoro::Task<Result<UserSharingDetails>> operator()(QString userId) override;

private:
    std::shared_ptr<UserDetailsRepository> m_details;
};

} // namespace brakenvale
