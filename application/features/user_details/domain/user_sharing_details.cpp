/*
 * Reads a user's details through the repository and lets the mapper turn the parent role and
 * sharing section into the result. A failed read is passed on as it is.
 */
#include "features/user_details/domain/user_sharing_details.h"

#include "features/users/domain/user_details_repository.h"

namespace brakenvale {

QCoro::Task<Result<UserSharingDetails>> GetUserSharingDetails::operator()(QString userId) {
    auto reading = m_details->getUserDetailsForEdit(std::move(userId), false);
    const Result<std::optional<UserDetailsForEdit>> details = co_await reading;
    if (details.isFailure())
        co_return details.failure();
    // No details and no sharing section both count as success.
    if (!details.value() || !details.value()->details.sections.profitLossSharing)
        co_return UserSharingDetails{};
    const UserDetailsDataModel& model = details.value()->details;
    co_return UserSharingDetailsMapper::fromProfitLossSharing(model.parentRole, *model.sections.profitLossSharing);
}

} // namespace brakenvale
