#pragma once

namespace brakenvale::sandbox {

class SandboxServer;

// The create-user wizard's server side, over the server's user directory:
// - "/user-create-drafts": super administrators, administrators and masters make a draft of an
//   ADMIN (not by a master), MASTER or CLIENT; PATCH "/{id}/sections/{key}" keeps the payload,
//   echoes the key as "current_step" and adds the parent's upper shares ("upper_pl_share_pct",
//   "upper_brokerage_share_pct") to the personal details and sharing sections; a share above what
//   the upline leaves is refused with 422; a parent, master or server outside the caller's tree
//   is refused with 403. "/{id}/validate"
//   answers "is_valid" and "validation_errors" ("issues", "missing_sections", "invalid_sections");
//   "/{id}/submit" creates the user with its sections (signing in with its password; passwords
//   are never echoed) and names its ids under data "user" (a client's under the root's
//   "created_user"); a second submit is refused with 409. Drafts are their maker's own. Spread
//   settings come from a CSV ("/{id}/sections/spread_settings/import-csv").
// - GET "/users/trigger-setting-definitions?role=" (ids as numbers and as texts).
// - GET "/brokers" (pages of at most 50; "master_user_id": the brokers of that master's upline)
//   and POST "/brokers" (a broker below the caller).
// Test controls: POST "/api/v1/test/user-create-drafts/fault" with "operation" ("create",
// "section", "validate", "submit"), "kind" ("fail", "no_success", "no_message", "plain_502" or
// "delay"), "delay_ms" and "times".
void registerUserDraftRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
