/*
 * Decides whether an event's profile belongs in the books of the current session. The
 * liveProfileOf overloads reduce each kind of message to a positive profile id or none, and admits
 * tests that id against the session's role, its chosen user and the tree of parents.
 */
#include "features/account_stream/domain/live_profile_scope.h"

namespace brakenvale {
namespace {

std::optional<qint64> liveProfileFromText(const QString& text) {
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    return ok && id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

std::optional<qint64> liveProfileFromId(std::optional<qint64> id) {
    return id && *id > 0 ? id : std::nullopt;
}

} // namespace

bool LiveProfileScope::isWithin(const QHash<qint64, qint64>& parents, qint64 root, qint64 profile) {
    qint64 at = profile;
    // A tree read from outside may hold a cycle: no walk is longer than the tree.
    for (qsizetype steps = 0; steps <= parents.size(); ++steps) {
        // With parents {3: 2, 2: 1}, root 1 and profile 3, the walk tests 3, 2 and 1: one test
        // more than the tree has entries, hence the <= in the loop.
        if (at == root)
            return true;
        const auto up = parents.constFind(at);
        if (up == parents.cend() || *up <= 0)
            return false;
        at = *up;
    }
    return false;
}

bool LiveProfileScope::admits(std::optional<qint64> profileId) const {
    if (!profileId || *profileId <= 0 || !known)
        return true;
    // A client whose own id is unset takes no event that names a profile.
    if (client)
        return ownProfileId && *ownProfileId == *profileId;
    // The choice is tested before the administrator flag, so it narrows an administrator's books
    // too. With an empty tree only the chosen profile itself passes.
    if (chosenProfileId && *chosenProfileId > 0)
        return isWithin(parents, *chosenProfileId, *profileId);
    if (administrator || parents.isEmpty())
        return true;
    return (ownProfileId && *ownProfileId == *profileId) || parents.contains(*profileId);
}

LiveProfileScope LiveProfileScope::withoutChoice() const {
    LiveProfileScope out = *this;
    out.chosenProfileId.reset();
    return out;
}

std::optional<qint64> liveProfileOf(const OrderStreamMessage& message) {
    return message.order ? liveProfileFromText(message.order->profileId) : std::nullopt;
}

std::optional<qint64> liveProfileOf(const PositionStreamMessage& message) {
    // A net position id of 0 or below counts as missing and gives way to the position's text id.
    if (const std::optional<qint64> id = liveProfileFromId(message.netPosition.profileId))
        return id;
    return liveProfileFromText(message.position.profileId);
}

std::optional<qint64> liveProfileOf(const DealStreamMessage& message) {
    return liveProfileFromId(message.profileId);
}

std::optional<qint64> liveProfileOf(const RejectionLogStreamMessage& message) {
    return liveProfileFromId(message.profileId);
}

} // namespace brakenvale
