#include "features/auth/data/auth_endpoints.h"

#include "core/network/api.h"

namespace brakenvale {

QString AuthEndpoints::login() const {
    return m_api.at(QStringLiteral("/auth/login"));
}

QString AuthEndpoints::loginMfa() const {
    return m_api.at(QStringLiteral("/auth/login/mfa"));
}

QString AuthEndpoints::demo() const {
    return m_api.at(QStringLiteral("/auth/demo"));
}

QString AuthEndpoints::logout() const {
    return m_api.at(QStringLiteral("/auth/logout"));
}

QString AuthEndpoints::changePassword() const {
    return m_api.at(QStringLiteral("/auth/change-password"));
}

QString AuthEndpoints::mfaTotpStatus() const {
    return m_api.at(QStringLiteral("/auth/mfa/totp"));
}

QString AuthEndpoints::mfaTotpEnroll() const {
    return m_api.at(QStringLiteral("/auth/mfa/totp/enroll"));
}

QString AuthEndpoints::mfaTotpConfirm() const {
    return m_api.at(QStringLiteral("/auth/mfa/totp/confirm"));
}

QString AuthEndpoints::mfaTotpDisable() const {
    return m_api.at(QStringLiteral("/auth/mfa/totp/disable"));
}

QString AuthEndpoints::usersMeLock() const {
    return m_api.at(QStringLiteral("/users/me/lock"));
}

} // namespace brakenvale
