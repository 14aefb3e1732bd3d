#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace brakenvale::sandbox {

class SandboxServer;

// Every figure comes from the ledger (sandbox/ledger.h): the open settlement period's trades,
// realised P&L and brokerage, and the M2M of the open positions at the live prices.
//
// "/api/v1/reports/children/pnl": the direct masters and clients of the caller (or of
// "profile_id" inside the caller's tree; 403 outside it), each with its downline's figures and
// open positions and the shares of the profile listed and of the level above it. Also
// "/api/v1/reports/binary/children/pnl" and "/api/v1/binary/pl-shares/our": the caller's
// children's binary results of the week and the caller's share of them.
void registerPnlReportRoutes(SandboxServer& server);

// "/api/v1/reports/positions/summary" grouped by "symbol" or "exchange" (the report pages ask
// without "top"): the figures of the caller's tree by symbol or exchange, with the open
// positions and the caller's shares. "exchange_name" and "symbol" narrow the symbol rows.
struct SandboxReply;
struct SandboxRequest;
SandboxReply pnlPositionsSummaryReply(SandboxServer& server, const SandboxRequest& request);
// The rows of the staff export of "/api/v1/reports/users/pnl" under the same query (every page):
// a header row of the report's columns, then one row a client with the texts its screen shows.
// None, with the refusal's words in `refusal`, when the report refuses the request.
QList<QStringList> pnlUsersExportRows(SandboxServer& server, const SandboxRequest& request, QString* refusal = nullptr,
                                      QString* fault = nullptr);

// Whether a User Wise P&L request (or its staff export) reaches `target` through a settled week
// its days cover whole: the caller held the client in the tree that week's run found, wherever
// the client has moved since. Such a row lists that week's bill and none of the open period.
struct SandboxAccount;
bool pnlUsersReachedInWeek(SandboxServer& server, const SandboxAccount& caller, const SandboxRequest& request,
                           int target);

// "/api/v1/reports/performance/weekly-summary" (administrators and super administrators only;
// 403 otherwise): per root master ("group_by=root_master") or per client of the caller's tree,
// the "weeks" latest periods' results: the open period's realised P&L and the settled periods'
// bills, paged ("pageNumber", "pageSize").
// Registered by registerPnlReportRoutes.
//
// "/api/v1/admin/script-position-tracking": the trading engine's open positions of the caller's
// tree (a client: its own; "profile_id" inside the tree, 403 outside), oldest first, with the
// day each was opened, 90 a page; "exchange_id" and "symbol" narrow them.
//
// "/api/v1/reports/users/pnl": every client of the caller's tree, and of its tree in a settled week
// the days cover (or the one "profile_id" reached so; 403 otherwise) with its figures, open positions, the wallet's
// credit and the margin its positions hold, 100 a page.

} // namespace brakenvale::sandbox
