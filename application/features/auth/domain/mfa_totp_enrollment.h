#pragma once

#include <QString>

namespace brakenvale {

// An authenticator enrolment in progress, as the server started it. Held only in the
// authenticator settings state; never stored.
struct MfaTotpEnrollment {
    QString otpauthUrl{}; // the provisioning link
    QString qrCode{};     // base64 image data, possibly behind a data-URL prefix ending in ","
    QString secret{};     // the setup key for manual entry

    bool operator==(const MfaTotpEnrollment&) const = default;
};

} // namespace brakenvale
