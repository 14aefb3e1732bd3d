#pragma once

#include <QString>

namespace brakenvale::sandbox {

class SandboxServer;

// "POST /api/v1/auth/refresh": a refresh token "sandbox-refresh-<user name>" of a known user
// gets a fresh token pair in the sign-in reply's shape; anything else is refused with 401.
void registerAuthRefreshRoutes(SandboxServer& server);

// The refresh token the sandbox accepts for a user.
QString sandboxRefreshTokenFor(const QString& userName);

} // namespace brakenvale::sandbox
