#pragma once

namespace brakenvale::sandbox {

class SandboxServer;

// The books over the trading engine: "GET /api/v1/orders" by status (pending, cancelled,
// rejected, filled) in pages, "PATCH" and "DELETE /api/v1/orders/{id}" (a change, "order_type"
// "MARKET" fills it now, a cancellation), "POST /api/v1/orders/cancel/bulk" with a result per
// order, "GET /api/v1/orders/rejections", the open positions ("GET /api/v1/positions"), their
// summary and net summary (with "parent_profile_id", the positions of everyone below that
// profile in the user directory), "POST /api/v1/positions/close" (by ids or a filter "PROFIT", "LOSS",
// "ALL") and "/api/v1/positions/rollover", and "GET /api/v1/wallet/margin-history". A caller sees
// and touches only profiles it may trade for (a client its own); other profiles are refused.
void registerBooksRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
