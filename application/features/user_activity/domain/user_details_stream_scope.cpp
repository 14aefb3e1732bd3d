/*
 * Decides whether a live order, position or rejection concerns the user on show. Each message type
 * has a small adapter that arranges its ids and name for `matchesProfile`, which holds the actual
 * rules and their order. The functions are stateless and simply answer yes or no.
 */
#include "features/user_activity/domain/user_details_stream_scope.h"

namespace brakenvale {

namespace {

// Ids below 1 become empty text, which the comparisons skip, so an unset 0 cannot match an
// expected "0".
QString scopeIdText(qint64 id) {
    return id >= 1 ? QString::number(id) : QString();
}

} // namespace

bool UserDetailsStreamScope::matchesProfile(const QString& expectedAuthId, const QString& firstPayloadId,
                                            const QString& secondPayloadId, const QString& payloadUserName,
                                            const QString& expectedProfileId, const QString& expectedUserName,
                                            const QString& payloadAuthId) {
    const QString profile = expectedProfileId.trimmed();
    if (profile.isEmpty())
        return false;
    const QString first = firstPayloadId.trimmed();
    const QString second = secondPayloadId.trimmed();
    if ((!first.isEmpty() && first == profile) || (!second.isEmpty() && second == profile))
        return true;
    const QString auth = expectedAuthId.trimmed();
    if (!auth.isEmpty()) {
        // The auth id is also looked for in the two general id slots, since a payload may carry it
        // there.
        for (const QString& candidate : {payloadAuthId.trimmed(), second, first}) {
            if (!candidate.isEmpty() && candidate == auth)
                return true;
        }
    }
    // Reached whenever no id matched, including when ids were present but different.
    const QString expectedName = expectedUserName.trimmed();
    const QString payloadName = payloadUserName.trimmed();
    return !expectedName.isEmpty() && !payloadName.isEmpty() &&
           expectedName.compare(payloadName, Qt::CaseInsensitive) == 0;
}

bool UserDetailsStreamScope::orderMatches(const OrderRecord& order, const QString& expectedAuthId,
                                          const QString& expectedProfileId, const QString& expectedUserName) {
    // The auth id is passed twice: as the second id it may also match the expected profile.
    return matchesProfile(expectedAuthId, order.profileId, order.authUserId, order.userName, expectedProfileId,
                          expectedUserName, order.authUserId);
}

bool UserDetailsStreamScope::positionMatches(const PositionStreamMessage& message, const QString& expectedAuthId,
                                             const QString& expectedProfileId) {
    // The one id fills both slots, and no expected name is passed, so the name comparison cannot
    // succeed here. A missing id becomes an empty text and matches nothing.
    const std::optional<qint64> profile = message.netPosition.profileId;
    const QString id = profile ? QString::number(*profile) : QString();
    return matchesProfile(expectedAuthId, id, id, message.netPosition.userName, expectedProfileId);
}

bool UserDetailsStreamScope::rejectionMatches(const RejectionLogStreamMessage& message, const QString& expectedAuthId,
                                              const QString& expectedProfileId, const QString& expectedUserName) {
    // The actor's id is compared with the expected auth id only, not with the profile id.
    return matchesProfile(expectedAuthId, scopeIdText(message.profileId), scopeIdText(message.userId),
                          message.userRejection.userName, expectedProfileId, expectedUserName,
                          scopeIdText(message.actorAuthId));
}

} // namespace brakenvale
