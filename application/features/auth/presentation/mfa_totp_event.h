/*
 * Gives each request to MfaTotpBloc a type of its own, by which the bloc selects the handler; the
 * fields hold only what that handler needs.
 */
#pragma once

#include <QString>

namespace brakenvale {

// The events of MfaTotpBloc, compared by value.
struct LoadMfaTotpStatusEvent {
    bool operator==(const LoadMfaTotpStatusEvent&) const = default;
};
struct StartMfaTotpEnrollEvent {
    bool operator==(const StartMfaTotpEnrollEvent&) const = default;
};
struct CancelMfaTotpEnrollEvent {
    bool operator==(const CancelMfaTotpEnrollEvent&) const = default;
};
struct ConfirmMfaTotpEvent {
    // Passed to the repository as it stands; the bloc neither trims it nor checks its length.
    QString code{};
    bool operator==(const ConfirmMfaTotpEvent&) const = default;
};
struct DisableMfaTotpEvent {
    QString code{};
    bool operator==(const DisableMfaTotpEvent&) const = default;
};
struct ClearMfaTotpMessageEvent {
    bool operator==(const ClearMfaTotpMessageEvent&) const = default;
};

} // namespace brakenvale
