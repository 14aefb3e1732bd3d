/*
 * Fixes which feature modules are mounted and in what order, as lists of factory functions. The
 * sign-in page's factories and the later ones are joined into the full list, so the sign-in page's
 * list is a prefix of the full one by construction. The two-stage mount in desktop_session.cpp
 * depends on that: it mounts the prefix, then takes the remainder by skipping as many entries as
 * the prefix holds. No module is made here; a factory runs when the mount calls it.
 */
#include "feature_modules.h"

#include "config/shell/shell_module.h"
#include "features/account_stream/account_stream_module.h"
#include "features/app_version/app_version_module.h"
#include "features/audit_reports/audit_reports_module.h"
#include "features/auth/auth_module.h"
#include "features/binary_trading/binary_trading_module.h"
#include "features/chart_windows/chart_windows_module.h"
#include "features/dashboard/dashboard_module.h"
#include "features/deals/deals_module.h"
#include "features/deleted_trades/deleted_trades_module.h"
#include "features/exchange_settings/exchange_settings_module.h"
#include "features/hierarchy/hierarchy_module.h"
#include "features/histories/histories_module.h"
#include "features/home/home_module.h"
#include "features/market_watch/market_watch_module.h"
#include "features/market_watch/market_watch_panels_module.h"
#include "features/operations/operations_module.h"
#include "features/order_books/order_books_module.h"
#include "features/order_entry/order_entry_module.h"
#include "features/orders/orders_module.h"
#include "features/pnl_reports/pnl_reports_module.h"
#include "features/positions/positions_module.h"
#include "features/settings_views/settings_views_module.h"
#include "features/settlement/settlement_module.h"
#include "features/settlement_reports/settlement_reports_module.h"
#include "features/support_chat/support_chat_module.h"
#include "features/surveillance/surveillance_module.h"
#include "features/symbol_settings/symbol_settings_module.h"
#include "features/tools/tools_module.h"
#include "features/trade_settings/trade_settings_module.h"
#include "features/trades/trades_module.h"
#include "features/trading_chart/trading_chart_module.h"
#include "features/user_details/user_details_module.h"
#include "features/user_directory/user_directory_module.h"
#include "features/user_wizard/user_wizard_module.h"
#include "features/users/users_module.h"

namespace brakenvale {

const QList<FeatureModuleFactory>& signInPageModules() {
    // Built on the first call and kept for the rest of the program, so callers may hold the
    // returned reference.
    static const QList<FeatureModuleFactory> modules{
        makeShellModule,
        makeAppVersionModule,
        makeAuthModule,
    };
    return modules;
}

namespace {

// The modules mounted after the sign-in page's.
const QList<FeatureModuleFactory>& laterModules() {
    // Order counts here: the mount runs each step (services, pages, tools, session subscriptions,
    // start) over the modules in list order. A module that looks for another's service while
    // registering its own finds only what stands above it, whereas a lazy factory that looks on
    // first use can find the later ones too.
    static const QList<FeatureModuleFactory> modules{
        makeHomeModule,
        makeAccountStreamModule,
        makeMarketWatchModule,
        makeMarketWatchPanelsModule,
        makeOrderEntryModule,
        makeOrdersModule,
        makePositionsModule,
        makeOrderBooksModule,
        makeHierarchyModule,
        makeTradeSettingsModule,
        makeExchangeSettingsModule,
        makeSettlementModule,
        makeSymbolSettingsModule,
        makeSettingsViewsModule,
        makeUsersModule,
        makeDashboardModule,
        makeTradingChartModule,
        makeChartWindowsModule,
        makeTradesModule,
        makeDeletedTradesModule,
        makeDealsModule,
        makeBinaryTradingModule,
        makeUserDirectoryModule,
        makeUserDetailsModule,
        makeUserWizardModule,
        makeOperationsModule,
        makeToolsModule,
        makePnlReportsModule,
        makeSurveillanceModule,
        makeHistoriesModule,
        makeSupportChatModule,
        makeAuditReportsModule,
        makeSettlementReportsModule,
    };
    return modules;
}

} // namespace

const QList<FeatureModuleFactory>& featureModules() {
    // With 3 factories in the first list and 33 in the second this holds 36, and mid(3) gives back
    // exactly the later 33. A sign-in page module listed in laterModules() as well would be
    // mounted twice.
    static const QList<FeatureModuleFactory> modules = signInPageModules() + laterModules();
    return modules;
}

} // namespace brakenvale
