#pragma once

namespace brakenvale::sandbox {

class SandboxServer;

// GET "/api/v1/users/me/details": the signed-in user's details with the trigger settings of
// the user's role.
void registerUserDetailsRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
