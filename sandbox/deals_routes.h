#pragma once

#include <QJsonObject>
#include <QList>

namespace brakenvale::sandbox {

class SandboxServer;

// The deals of the sandbox, made from the trading engine's executed orders whenever they are
// read: every fill that reduces a position closes a deal of the units it closes (its entry the
// closed units' average, its exit the fill's price, its P&L what they realised, its brokerage
// listed beside it: their share of the opening and closing fills' charges; a reversal through
// zero closes the position and opens the rest). A
// deleted trade takes its deal with it; a settlement's carry makes none. Each fill that closes a
// deal publishes "deal.closed" on the account stream's "deals" channel. Routes:
//   GET  /api/v1/deals           the caller's own deals (clients);
//   GET  /api/v1/admin/deals     every deal, or one profile's ("profile_id" or "username"), which
//                                the caller must be allowed to trade for;
//   GET  /api/v1/deals/{id}      one deal with its "orders" legs;
//   POST /api/v1/test/deals/burst?count=N   publishes N "deal.updated" events of listed deals;
//   POST /api/v1/test/orders/{id}/reverse   takes an executed trade back ({"reason"}) and tells
//                                           it as "order.reversed" with the status "REVERSED".
// Both lists take "pageNumber", "pageSize", "date_from", "date_to" (yyyy-MM-dd), "symbol" and
// "order_type", and hold only deals the engine's own fills made.
void registerDealsRoutes(SandboxServer& server);

// The deals held now, newest first (tests).
QList<QJsonObject> sandboxDeals(SandboxServer& server);

} // namespace brakenvale::sandbox
