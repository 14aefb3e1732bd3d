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
// One day's closed round trip of the week.
struct PnlWeekFill {
    QString exchange;
    QString symbol;
    double realised = 0;
    double brokerage = 0;
};
struct PnlWeekBook {
    double realised = 0;
    double brokerage = 0;
    QList<PnlWeekPosition> open;
    QList<PnlWeekFill> fills;
};
PnlWeekBook pnlWeekOf(int clientId, double (*priceOf)(const QString& symbol) = nullptr);

// "/api/v1/reports/children/pnl": the direct masters and clients of the caller (or of
// "profile_id" inside the caller's tree; 403 outside it), each with the week of its clients,
// the open positions priced by the simulated feed and the shares of the profile listed and of
// the level above it. Also "/api/v1/reports/binary/children/pnl" and "/api/v1/binary/pl-shares/our":
// the caller's children's binary results of the week and the caller's share of them.
void registerPnlReportRoutes(SandboxServer& server);

// "/api/v1/reports/positions/summary" grouped by "symbol" or "exchange" (the report pages ask
// without "top"): the week of every client in the caller's tree, by symbol or exchange, with
// the open positions priced by the simulated feed and the caller's shares. "exchange_name" and
// "symbol" narrow the symbol rows.
struct SandboxReply;
struct SandboxRequest;
SandboxReply pnlPositionsSummaryReply(SandboxServer& server, const SandboxRequest& request);

// "/api/v1/reports/performance/weekly-summary" (administrators and super administrators only;
// 403 otherwise): per root master ("group_by=root_master") or per client of the caller's tree,
// fifteen weeks of results from the clients' seeded weeks, paged ("pageNumber", "pageSize").
// Registered by registerPnlReportRoutes.
//
// "/api/v1/admin/script-position-tracking": the trading engine's open positions of the caller's
// tree (a client: its own; "profile_id" inside the tree, 403 outside), oldest first, with the
// day each was opened, 90 a page; "exchange_id" and "symbol" narrow them.
//
// "/api/v1/reports/users/pnl": every client of the caller's tree (or the one "profile_id" inside
// it; 403 outside) with its seeded week, its open positions priced by the simulated feed and its
// directory credit and margins, 100 a page.

} // namespace brakenvale::sandbox
