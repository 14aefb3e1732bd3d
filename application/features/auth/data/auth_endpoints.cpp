#include "features/auth/data/auth_endpoints.h"

#include "core/network/api_root.h"

namespace brakenvale {

QString AuthEndpoints::login() const {
    return apiAt(m_api, QStringLiteral("/auth/login"));
}

QString AuthEndpoints::loginMfa() const {
    return apiAt(m_api, QStringLiteral("/auth/login/mfa"));
}

QString AuthEndpoints::demo() const {
    return apiAt(m_api, QStringLiteral("/auth/demo"));
}

QString AuthEndpoints::logout() const {
    return apiAt(m_api, QStringLiteral("/auth/logout"));
}

QString AuthEndpoints::changePassword() const {
    return apiAt(m_api, QStringLiteral("/auth/change-password"));
}

QString AuthEndpoints::mfaTotpStatus() const {
    return apiAt(m_api, QStringLiteral("/auth/mfa/totp"));
}

QString AuthEndpoints::mfaTotpEnroll() const {
    return apiAt(m_api, QStringLiteral("/auth/mfa/totp/enroll"));
}

QString AuthEndpoints::mfaTotpConfirm() const {
    return apiAt(m_api, QStringLiteral("/auth/mfa/totp/confirm"));
}

QString AuthEndpoints::mfaTotpDisable() const {
    return apiAt(m_api, QStringLiteral("/auth/mfa/totp/disable"));
}

QString AuthEndpoints::usersMeLock() const {
    return apiAt(m_api, QStringLiteral("/users/me/lock"));
}

} // namespace brakenvale
