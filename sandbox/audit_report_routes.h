#pragma once

namespace brakenvale::sandbox {

class SandboxServer;

// The audit reports' routes (every one asks for a signed-in caller; a client asking for another
// profile is answered 403):
// - GET "/admin/script-settings/bans" ("pageNumber", "pageSize" 50, "exchangeId", "banBy" ADMIN,
//   MASTER or EXCHANGE): the banned symbols of the symbol master; pages carry "pageNumber" and
//   "totalPageCount" but no "hasNextPage".
// - GET "/admin/spread-report" ("exchange_id", "profile_id", pages of "pageSize"): the spread of
//   each catalogue symbol of the exchange, as seen by the profile.
// - GET "/admin/trade-logs" ("date_from", "date_to" as yyyy-MM-dd, "exchange_id" or "exchange",
//   "symbol"; pages of 20): the modifications and cancellations of pending orders in the caller's
//   tree, newest first, each with the order before and after and the changed fields.
// Test control: POST "/api/v1/test/wallet/credits?profile=<id>&count=<n>" books n credits of
// 100 each from the administrator to the profile, each sent on the account stream.
void registerAuditReportRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
