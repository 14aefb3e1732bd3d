#pragma once

#include "core/state/load_states.h"
#include "features/auth/domain/mfa_totp_enrollment.h"

#include <QString>

#include <optional>

namespace brakenvale {

// What MfaTotpState::copyWith changes: a given value replaces its field; a clearing switch
// empties its field whatever value is given for it. clearMessage leaves messageIsError and clears
// byEarlierPress.
struct MfaTotpStateChange {
    std::optional<bool> enabled{};
    std::optional<MfaTotpEnrollment> enrollment{};
    std::optional<bool> isSubmitting{};
    std::optional<QString> message{};
    std::optional<bool> messageIsError{};
    bool clearEnrollment = false;
    bool clearMessage = false;
};

// `loading` while a status load, or an enrolment started outside `loaded`, runs; `failure` only
// for a failed status load or a failed enrolment started outside `loaded`. The other fields hold
// only with `loaded`.
struct MfaTotpState {
    LoadStatus status = LoadStatus::initial;
    bool enabled = false;
    std::optional<MfaTotpEnrollment> enrollment{}; // only while an enrolment is in progress
    bool isSubmitting = false;                     // a request started from this state is running
    std::optional<QString> message{};
    bool messageIsError = false;
    // The enrolment or the message told is an earlier press's, its answer given again by the
    // server; it goes with the message.
    bool byEarlierPress = false;
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure

    MfaTotpState copyWith(const MfaTotpStateChange& change) const;
    bool operator==(const MfaTotpState&) const = default;
};

} // namespace brakenvale
