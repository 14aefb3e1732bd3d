#pragma once

namespace brakenvale::sandbox {

class SandboxServer;

// "/reports/volume/current": the turnover, quantity and fills of this week (Monday to today) of
// the trading engine's filled orders in the caller's tree, for every exchange or the one of
// "exchange_id".
void registerToolsRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
