#pragma once

#include "features/auth/domain/mfa_totp_enrollment.h"

#include <QString>

#include <optional>
#include <variant>

namespace brakenvale {

struct MfaTotpInitial {
    bool operator==(const MfaTotpInitial&) const = default;
};
// A status load, or an enrolment started outside MfaTotpReady, is running.
struct MfaTotpLoading {
    bool operator==(const MfaTotpLoading&) const = default;
};

// What MfaTotpReady::copyWith changes: a given value replaces its field; a clearing switch
// empties its field whatever value is given for it. clearMessage leaves messageIsError.
struct MfaTotpReadyChange {
    std::optional<bool> enabled;
    std::optional<MfaTotpEnrollment> enrollment;
    std::optional<bool> isSubmitting;
    std::optional<QString> message;
    std::optional<bool> messageIsError;
    bool clearEnrollment = false;
    bool clearMessage = false;
};

struct MfaTotpReady {
    bool enabled = false;
    std::optional<MfaTotpEnrollment> enrollment; // only while an enrolment is in progress
    bool isSubmitting = false;                   // a request started from this state is running
    std::optional<QString> message;
    bool messageIsError = false;

    MfaTotpReady copyWith(const MfaTotpReadyChange& change) const;
    bool operator==(const MfaTotpReady&) const = default;
};

// Only a failed status load, or a failed enrolment started outside MfaTotpReady.
struct MfaTotpFailure {
    QString message;
    bool operator==(const MfaTotpFailure&) const = default;
};

using MfaTotpState = std::variant<MfaTotpInitial, MfaTotpLoading, MfaTotpReady, MfaTotpFailure>;

} // namespace brakenvale
