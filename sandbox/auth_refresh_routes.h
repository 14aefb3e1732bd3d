#pragma once

#include <QString>

namespace brakenvale::sandbox {

class SandboxServer;

// "POST /api/v1/auth/refresh": a live refresh token the sandbox issued, of a user still active,
// gets a fresh token pair of the same session in the sign-in reply's shape, once (the token taken
// in is refused from then on); anything else is refused with 401.
void registerAuthRefreshRoutes(SandboxServer& server);

// A test's refresh token for a user (`SandboxAccounts::refreshTokenFor`); empty for a name nobody holds.
QString sandboxRefreshTokenFor(const QString& userName);

} // namespace brakenvale::sandbox
