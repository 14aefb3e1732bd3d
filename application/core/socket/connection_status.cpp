/*
 * Looks up one connection's status by key with a linear scan, and folds a list of statuses into
 * one state by testing the cases in order of precedence.
 */
#include "core/socket/connection_status.h"

#include <algorithm>

namespace brakenvale {

std::optional<ConnectionStatus> AggregateConnectionStatus::statusOf(const QString& key) const {
    for (const ConnectionStatus& status : statuses)
        if (status.key == key)
            return status;
    return std::nullopt;
}

SocketConnectionState aggregateState(const QList<ConnectionStatus>& statuses) {
    // Must come before the all_of test, which is true for an empty list and would report
    // connected.
    if (statuses.isEmpty())
        return SocketConnectionState::offline;
    const auto is = [](SocketConnectionState state) {
        return [state](const ConnectionStatus& status) { return status.state == state; };
    };
    if (std::all_of(statuses.begin(), statuses.end(), is(SocketConnectionState::connected)))
        return SocketConnectionState::connected;
    // One connecting among offline ones gives reconnecting; connected beside offline gives
    // offline.
    if (std::any_of(statuses.begin(), statuses.end(), is(SocketConnectionState::reconnecting)) ||
        std::any_of(statuses.begin(), statuses.end(), is(SocketConnectionState::connecting)))
        return SocketConnectionState::reconnecting;
    return SocketConnectionState::offline;
}

} // namespace brakenvale
