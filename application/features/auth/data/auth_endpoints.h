#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// The sign-in's endpoints: signing in and out, the password, the second factor and the screen lock.
// Built over the shared catalogue's root (see Api) under the same rules: builders never fail
// and never check their arguments, query items go in a fixed order, path text is path-encoded.
class AuthEndpoints {
public:
    explicit AuthEndpoints(const Api& api) : m_api(api) {}

    QString login() const;
    QString loginMfa() const;
    QString demo() const;
    QString logout() const;
    QString changePassword() const;
    QString mfaTotpStatus() const;
    QString mfaTotpEnroll() const;
    QString mfaTotpConfirm() const;
    QString mfaTotpDisable() const;
    QString usersMeLock() const;

private:
    const Api& m_api;
};

} // namespace brakenvale
