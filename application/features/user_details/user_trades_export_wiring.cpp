/*
 * Chooses between a trades file made through the server export launcher and one written by the
 * caller's `local` task. userTradesServerExportOf looks up the launcher and the filter mapper once
 * and binds them into the function it returns. A call of that function starts a coroutine that
 * hands the request to the launcher, with `local` passed along as the fallback.
 */
#include "features/user_details/user_trades_export_wiring.h"

#include "core/di/service_registry.h"
#include "core/export/admin_trading_export_filter_mapper.h"
#include "core/export/admin_trading_export_launcher.h"
#include "features/account_stream/book_filter_scope.h"

namespace brakenvale {
namespace {

// The mapper and the request are taken by value, so the coroutine's own frame keeps them alive
// while the mapping is awaited.
QCoro::Task<AdminTradingExportParams> userTradesExportParams(std::shared_ptr<AdminTradingExportFilterMapper> mapper,
                                                             UserTradesServerExport request) {
    auto mapping = mapper->forTrades(request.end, request.exchange, request.format, request.orderType,
                                     request.profileId, request.start, request.symbol);
    AdminTradingExportParams params = co_await mapping;
    co_return params;
}

QCoro::Task<> userTradesServerExport(std::weak_ptr<AdminTradingExportLauncher> launcher,
                                     std::shared_ptr<AdminTradingExportFilterMapper> mapper, QPointer<QWidget> screen,
                                     UserTradesServerExport request, std::function<QCoro::Task<>()> local) {
    std::shared_ptr<AdminTradingExportLauncher> held = launcher.lock();
    // The launcher went away after the function was made: the export still runs, through the local
    // task.
    if (!held) {
        co_await local();
        co_return;
    }
    std::function<QCoro::Task<AdminTradingExportParams>()> params = [mapper, request] {
        return userTradesExportParams(mapper, request);
    };
    auto running = held->exportOrFallback(QPointer<QObject>(screen.data()), local, request.title, params, true);
    co_await running;
}

} // namespace

decltype(UserActivityTabServices::exportTrades) userTradesServerExportOf(ServiceRegistry& registry) {
    if (!registry.isRegistered<AdminTradingExportLauncher>())
        return {};
    // Held weakly, so the returned function does not keep the launcher alive; `held` does that for
    // the length of one export.
    std::weak_ptr<AdminTradingExportLauncher> launcher = registry.get<AdminTradingExportLauncher>();
    std::shared_ptr<AdminTradingExportFilterMapper> mapper = bookExportMapperOf(bookFilterScopeOf(registry));
    return [launcher, mapper](QPointer<QWidget> screen, UserTradesServerExport request,
                              std::function<QCoro::Task<>()> local) {
        return userTradesServerExport(launcher, mapper, std::move(screen), std::move(request), std::move(local));
    };
}

} // namespace brakenvale
