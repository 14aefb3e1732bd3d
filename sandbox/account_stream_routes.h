#pragma once

namespace brakenvale::sandbox {

class SandboxServer;

// The reads of the filter bars ("/admin/exchanges" and "/admin/symbol", paged by 100), and the
// actions whose events the account stream then carries to the sockets that subscribed their
// channel: "POST /api/v1/orders" (placed, filled or rejected), "POST /api/v1/orders/{id}/cancel",
// "POST /api/v1/wallet/transfer" and "POST /api/v1/admin/market-status".
void registerAccountStreamRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
