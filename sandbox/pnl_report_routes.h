#pragma once

#include <QList>
#include <QString>

namespace brakenvale::sandbox {

class SandboxServer;
class UserDirectory;

// One client's week of fills as the profit-and-loss reports read it: the realised P&L and
// brokerage of its closed round trips and its open position, over NSE, MCX and COMEX symbols.
// Deterministic per client id.
struct PnlWeekPosition {
    qint64 positionId = 0;
    QString exchange;
    QString symbol;
    QString side; // "BUY" or "SELL"
    double quantity = 0;
    double entryPrice = 0;
};
struct PnlWeekBook {
    double realised = 0;
    double brokerage = 0;
    QList<PnlWeekPosition> open;
};
PnlWeekBook pnlWeekOf(int clientId, double (*priceOf)(const QString& symbol) = nullptr);

// "/api/v1/reports/children/pnl": the direct masters and clients of the caller (or of
// "profile_id" inside the caller's tree; 403 outside it), each with the week of its clients,
// the open positions priced by the simulated feed and the shares of the profile listed and of
// the level above it. Also "/api/v1/reports/binary/children/pnl" and "/api/v1/binary/pl-shares/our":
// the caller's children's binary results of the week and the caller's share of them.
void registerPnlReportRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
