#pragma once

#include <QString>

namespace brakenvale::sandbox {

class SandboxServer;

// Whether the market status control ("/test/market-status") has closed the exchange named (any
// case): it takes no order until the control opens it again.
bool toolsMarketStatusClosed(const SandboxServer& server, const QString& exchange);

// "/reports/volume/current": the turnover, quantity and fills of this week (Monday to today) of
// the trading engine's filled orders in the caller's tree, for every exchange or the one of
// "exchange_id".
void registerToolsRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
