/*
 * Flattens a user's exchange permissions into one row per allowed symbol group. The use case
 * awaits the permissions from the details repository, passes a failure on unchanged and otherwise
 * hands the list to the plain conversion function.
 */
#include "features/user_details/domain/user_group_settings.h"

#include "features/users/domain/user_details_repository.h"

namespace brakenvale {

QList<UserGroupSettings> userGroupSettingsFromExchangeAllow(const QList<UserDetailsExchangeAllowEntry>& entries) {
    QList<UserGroupSettings> rows;
    for (const UserDetailsExchangeAllowEntry& entry : entries) {
        // A disallowed exchange hides all its groups, even those that are allowed themselves.
        if (!entry.isAllowed)
            continue;
        for (const UserDetailsExchangeAllowGroup& group : entry.groups) {
            if (!group.isAllowed)
                continue;
            // Exchange 3 with group 12 gets the id "3-12". Missing names become empty text.
            rows.append(UserGroupSettings{QString::number(entry.exchangeId) + u'-' + QString::number(group.groupId),
                                          entry.exchangeId, entry.exchangeName.value_or(QString()).trimmed(),
                                          group.groupId, group.groupName.value_or(QString()).trimmed(), true,
                                          group.updatedAt ? group.updatedAt : entry.updatedAt});
        }
    }
    return rows;
}

QCoro::Task<Result<QList<UserGroupSettings>>> GetUserGroupSettings::operator()(QString userId) {
    auto reading = m_details->getExchangeAllow(std::move(userId));
    const Result<QList<UserDetailsExchangeAllowEntry>> entries = co_await reading;
    // The failure check must come before value() is read; a user without allowed groups is a
    // success with an empty list.
    if (entries.isFailure())
        co_return entries.failure();
    co_return userGroupSettingsFromExchangeAllow(entries.value());
}

} // namespace brakenvale
