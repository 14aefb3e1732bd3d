#pragma once

namespace brakenvale::sandbox {

class SandboxServer;

// "GET /api/v1/admin/trading/export": the server-side export of the trading lists. Answers a
// small document of demo records that names the filters it received, as .xlsx or .pdf, to a
// request with a valid bearer token (401 without one). The PDF needs a QGuiApplication; under a
// plain QCoreApplication the route answers 500 rather than painting.
void registerTradingExportRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
