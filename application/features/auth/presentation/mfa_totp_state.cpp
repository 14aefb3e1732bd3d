/*
 * Builds the next state from a copy of the current one, changing only what the change names.
 */
#include "features/auth/presentation/mfa_totp_state.h"

namespace brakenvale {

MfaTotpState MfaTotpState::copyWith(const MfaTotpStateChange& change) const {
    MfaTotpState next = *this;
    if (change.enabled)
        next.enabled = *change.enabled;
    // Clearing wins when a new enrolment is given as well.
    if (change.clearEnrollment)
        next.enrollment.reset();
    else if (change.enrollment)
        next.enrollment = change.enrollment;
    if (change.isSubmitting)
        next.isSubmitting = *change.isSubmitting;
    // byEarlierPress describes the message, so it goes with it; messageIsError keeps its value
    // unless set.
    if (change.clearMessage) {
        next.message.reset();
        next.byEarlierPress = false;
    } else if (change.message)
        next.message = change.message;
    if (change.messageIsError)
        next.messageIsError = *change.messageIsError;
    return next;
}

} // namespace brakenvale
