#pragma once

namespace brakenvale::sandbox {

class SandboxServer;

// "GET /api/v1/admin/trading/export": the server-side export of the trading lists. Answers a
// small document of demo records that names the filters it received, as .xlsx or .pdf.
void registerTradingExportRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
