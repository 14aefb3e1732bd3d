/*
 * Assembles the whole sandbox by passing one `SandboxServer` through the features' registration
 * functions in a fixed sequence. No request is answered here: the calls fill the server's route
 * table, and `SandboxServer::dispatch` later walks that table from its start for a request. The
 * sequence is therefore part of the behaviour, because the first route that fits both path and
 * method gives the answer.
 */
#include "sandbox/sandbox_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/account_stream.h"
#include "sandbox/account_stream_routes.h"
#include "sandbox/accounting_routes.h"
#include "sandbox/activity_log_routes.h"
#include "sandbox/app_version_routes.h"
#include "sandbox/audit_report_routes.h"
#include "sandbox/auth_refresh_routes.h"
#include "sandbox/auth_routes.h"
#include "sandbox/bhav_copy_routes.h"
#include "sandbox/binary_routes.h"
#include "sandbox/books_routes.h"
#include "sandbox/chart_routes.h"
#include "sandbox/dashboard_routes.h"
#include "sandbox/deals_routes.h"
#include "sandbox/exchange_admin_routes.h"
#include "sandbox/group_routes.h"
#include "sandbox/idempotency_cache.h"
#include "sandbox/ledger.h"
#include "sandbox/market_status_clock.h"
#include "sandbox/market_stream.h"
#include "sandbox/market_watch_panel_routes.h"
#include "sandbox/market_watch_routes.h"
#include "sandbox/master_sharing_routes.h"
#include "sandbox/operations_routes.h"
#include "sandbox/order_entry_routes.h"
#include "sandbox/pnl_report_routes.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/settings_views_routes.h"
#include "sandbox/settlement_report_routes.h"
#include "sandbox/settlement_routes.h"
#include "sandbox/support_routes.h"
#include "sandbox/surveillance_routes.h"
#include "sandbox/symbol_settings_routes.h"
#include "sandbox/tools_routes.h"
#include "sandbox/trade_settings_routes.h"
#include "sandbox/trades_routes.h"
#include "sandbox/trading_export_routes.h"
#include "sandbox/user_details_routes.h"
#include "sandbox/user_draft_routes.h"
#include "sandbox/user_settings_routes.h"
#include "sandbox/users_routes.h"
#include "sandbox/wallet_routes.h"

namespace brakenvale::sandbox {

// Two rules of `addRoute` and `dispatch` decide where a new call may go. Registering the same
// method and pattern again replaces the handler but keeps its earlier place in the table, so a
// later call can override a former one. A placeholder fits whatever stands in its segment: with
// GET "/x/{id}" ahead of GET "/x/list", a request for "/x/list" reaches the first with id "list",
// so the literal has to be registered first.
void registerAllRoutes(SandboxServer& server) {
    installAccessPolicy(server);
    registerHealthRoutes(server);
    registerIdempotencyRoutes(server);
    registerMarketStream(server);
    registerAccountStream(server);
    // Has to come before the symbol settings: the last registration of a pattern wins, so with the
    // two calls swapped the catalogue's own symbol list would be served instead of theirs.
    registerCatalogueRoutes(server);
    // Over the catalogue's symbol list, and ahead of the order ticket's "/admin/symbol/{id}".
    registerSymbolSettingsRoutes(server);
    registerAccountStreamRoutes(server);
    registerTradingExportRoutes(server);
    registerUserDetailsRoutes(server);
    registerAuthRefreshRoutes(server);
    registerAuthRoutes(server);
    registerAppVersionRoutes(server);
    registerMarketWatchRoutes(server);
    registerMarketWatchPanelRoutes(server);
    registerDashboardRoutes(server);
    registerUsersRoutes(server);
    registerUserDraftRoutes(server);
    registerUserSettingsRoutes(server);
    registerOrderEntryRoutes(server);
    registerBooksRoutes(server);
    registerTradesRoutes(server);
    registerChartRoutes(server);
    registerBinaryRoutes(server);
    registerDealsRoutes(server);
    registerTradeSettingsRoutes(server);
    registerExchangeAdminRoutes(server);
    registerAccountingRoutes(server);
    registerWalletRoutes(server);
    registerGroupRoutes(server);
    registerSettlementRoutes(server);
    registerOperationsRoutes(server);
    registerSettingsViewsRoutes(server);
    registerMasterSharingRoutes(server);
    registerBhavCopyRoutes(server);
    registerToolsRoutes(server);
    registerPnlReportRoutes(server);
    registerSettlementReportRoutes(server);
    registerSurveillanceRoutes(server);
    registerSupportRoutes(server);
    registerActivityLogRoutes(server);
    registerAuditReportRoutes(server);
    installLedger(server);
    installMarketStatusClock(server);
}

} // namespace brakenvale::sandbox
