#pragma once

#include <QJsonObject>
#include <QList>

namespace brakenvale::sandbox {

class SandboxServer;

// The deals of the sandbox: every position that closes in the trading engine makes a deal (its
// opening and closing orders, how long it was held, the realised P&L) and publishes
// "deal.closed" on the account stream's "deals" channel; a month of deals of the client
// accounts is seeded at start. Routes:
//   GET  /api/v1/deals           the caller's own deals (clients);
//   GET  /api/v1/admin/deals     every deal, or one profile's ("profile_id" or "username"), which
//                                the caller must be allowed to trade for;
//   GET  /api/v1/deals/{id}      one deal with its "orders" legs (deal 1001 answers with
//                                "positions" slices, deal 1002 with neither, to be rebuilt);
//   POST /api/v1/test/deals/burst?count=N   publishes N "deal.updated" events of listed deals;
//   POST /api/v1/test/orders/{id}/reverse   takes an executed trade back ({"reason"}) and tells
//                                           it as "order.reversed" with the status "REVERSED".
// Both lists take "pageNumber", "pageSize", "date_from", "date_to" (yyyy-MM-dd), "symbol" and
// "order_type"; the administrators' list also carries one record of the legacy shape.
void registerDealsRoutes(SandboxServer& server);

// The deals held now, newest first (tests).
QList<QJsonObject> sandboxDeals(SandboxServer& server);

} // namespace brakenvale::sandbox
