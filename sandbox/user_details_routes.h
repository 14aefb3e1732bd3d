#pragma once

#include <QString>

namespace brakenvale::sandbox {

class SandboxServer;

// GET "/api/v1/users/me/details": the signed-in user's details with the trigger settings that
// apply to it (`effectiveTriggerList`: its role's switches under its saved or seeded section), so
// that a switch staff turned off for the user is off in the user's own session.
void registerUserDetailsRoutes(SandboxServer& server);

// Test control: the account's trigger setting `key` reads `value` from now on, whatever its
// role gives (an administrator without "operation_allowed", say).
void setTriggerSettingOverride(SandboxServer& server, int accountId, const QString& key, bool value);
// A test control: the accounts of `role` no longer carry the trigger setting `key`.
void withholdUserDetailsTrigger(SandboxServer& server, const QString& role, const QString& key);

} // namespace brakenvale::sandbox
