#pragma once

#include <QJsonArray>

namespace brakenvale::sandbox {

class SandboxServer;

// The entries of an exchange permissions list, each without a name given its exchange's as the
// exchange list names it and each group without one its group's: the wizard and the details save
// them by id alone, and every view of them names them as the exchange list does.
QJsonArray settingsNamedExchanges(SandboxServer& server, QJsonArray exchanges);

// One user's exchange-wise settings, for a caller whose tree holds the user (403 "This user is
// outside your hierarchy." otherwise): the exchanges are those of the user's exchange
// permissions, allowed or not.
//   GET/PUT "/api/v1/users/{id}/exchange-position-limits": {"exchanges": [{"exchange_id",
//   "max_lots"}]} with a whole number of at least 0 or null (null erases the limit; anything
//   else is refused with 422); the whole list back under "data"."records".
//   GET/PUT "/api/v1/users/{id}/exchange-intraday-square-off": {"exchanges": [one
//   {"exchange_id", "enabled"}]}; the whole list back under "data"."records".
//   GET "/api/v1/users/me/script-quantity-settings?exchange_id=&profile_id=": the groups of the
//   user's permissions, 120 symbols each, with the user's saved values ("group_symbols").
//   PUT "/api/v1/users/{id}/group-symbol-settings": {"symbols": [...]}, 1 to 50 a request,
//   stored into "group_symbols"; the stored records back, or 204; a "script_quantity.updated"
//   event with the stored values follows on the "groups" channel.
//   POST "/api/v1/test/user-settings/quantity": {"fail_write": k} fails the k-th write from now,
//   {"no_content": true} makes writes answer 204.
// The reads honour the user routes' faults ("/api/v1/test/users/fault" with the read's path), so
// a read after a write can be made to fail.
void registerUserSettingsRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
