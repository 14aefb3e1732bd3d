#pragma once

#include <QString>

namespace brakenvale::sandbox {

class SandboxServer;

// GET "/api/v1/users/me/details": the signed-in user's details with the trigger settings of
// the user's role.
void registerUserDetailsRoutes(SandboxServer& server);

// A test control: the accounts of `role` no longer carry the trigger setting `key`.
void withholdUserDetailsTrigger(SandboxServer& server, const QString& role, const QString& key);

} // namespace brakenvale::sandbox
