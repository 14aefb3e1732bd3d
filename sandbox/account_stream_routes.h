#pragma once

namespace brakenvale::sandbox {

class SandboxServer;

// The reads of the filter bars ("/admin/exchanges" and "/admin/symbol", paged by 100) and the
// order placement whose events the account stream carries ("POST /api/v1/orders").
void registerAccountStreamRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
