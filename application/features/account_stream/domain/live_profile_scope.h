#pragma once

#include "features/account_stream/domain/account_stream_messages.h"

#include <QHash>

#include <optional>

namespace brakenvale {

// Whose live rows the books of a session take. A client's books take only its own profile's
// events; a member of staff's books take the chosen user's (the chosen user and everyone below it
// in the signed-in user's tree) or, with nobody chosen, the signed-in user's own tree (an
// administrator's: everyone, as the server sends an administrator every event). An event that
// names no profile is taken by every book, and so is every event while nothing is known of the
// session or, for staff without a choice, while its tree has not been read.
struct LiveProfileScope {
    // Whether the session is known at all (signed in).
    bool known = false;
    bool client = false;
    bool administrator = false;
    std::optional<qint64> ownProfileId{};
    // The user chosen in the shared user filter (staff only).
    std::optional<qint64> chosenProfileId{};
    // The signed-in user's tree as last read: each profile's parent (0 for a root); empty when
    // not read.
    QHash<qint64, qint64> parents{};

    bool admits(std::optional<qint64> profileId) const;
    // The same scope with nobody chosen: the session's own rows beside the books.
    LiveProfileScope withoutChoice() const;
    // Whether `profile` is `root` or lies below it in `parents`.
    static bool isWithin(const QHash<qint64, qint64>& parents, qint64 root, qint64 profile);
};

// The profile an event belongs to; none when it names none (or names 0).
std::optional<qint64> liveProfileOf(const OrderStreamMessage& message);
std::optional<qint64> liveProfileOf(const PositionStreamMessage& message);
std::optional<qint64> liveProfileOf(const DealStreamMessage& message);
std::optional<qint64> liveProfileOf(const RejectionLogStreamMessage& message);

} // namespace brakenvale
