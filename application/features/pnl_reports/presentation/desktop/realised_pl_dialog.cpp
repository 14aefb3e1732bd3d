/*
 * Builds two pop-ups over one kind of table screen, which lists today's trades for a fixed set of
 * filters. Each show function gives the drill-down a callback that calls
 * RealisedPLDialog::content. That function reads the role, obtains a reader, picks the columns and
 * sets the load function. The strong reference to the reader sits in the screen's destroyed
 * handler and the load function has a weak one, so a load that starts after the screen has gone
 * fails instead of reading.
 */
#include "features/pnl_reports/presentation/desktop/realised_pl_dialog.h"

#include "core/widgets/desktop/screens/report_drill_down.h"
#include "core/widgets/desktop/screens/report_screen.h"
#include "features/pnl_reports/presentation/desktop/realised_pl_columns.h"
#include "features/trades/domain/todays_trades_reader.h"

namespace brakenvale {

namespace {

// Serves both as the pop-up's title and as the title of the screen inside it.
constexpr char kRealisedTitle[] = "Released PL";

// The arguments are taken by value because the coroutine outlives the call that starts it;
// references could dangle once it suspends.
QCoro::Task<Result<ListPage<Trade>>> realisedLoad(std::weak_ptr<TodaysTradesReader> weak, TodaysTradesQuery query) {
    // The locked pointer lives in the coroutine's frame, so a reader in use survives until its
    // answer arrives, even if the screen closes meanwhile.
    std::shared_ptr<TodaysTradesReader> reader = weak.lock();
    if (!reader)
        co_return Result<ListPage<Trade>>(ServerFailure(QStringLiteral("closed")));
    // One load carrying every filter: no unfiltered answer can come after it.
    auto loading = reader->read(std::move(query));
    Result<QList<Trade>> trades = co_await loading;
    if (trades.isFailure())
        co_return Result<ListPage<Trade>>(trades.failure());
    // The whole answer goes out as one page, which is why the source can ignore the page number it
    // is given.
    co_return Result<ListPage<Trade>>(wholeListPage<Trade>(trades.value()));
}

} // namespace

QWidget* RealisedPLDialog::content(RealisedPLServices services, const QString& exchange,
                                   const std::optional<QString>& symbol, const std::optional<QString>& client) {
    // Without a role function the role is empty, which matches neither test below and gives the
    // back office columns without the administrator's two.
    const QString role = services.role ? services.role().toLower() : QString();
    const bool isClient = role == u"client";
    const bool admin = role == u"admin" || role == u"superadmin" || role == u"super_admin";
    // Without a factory, or when it returns null, `held` has nothing to lock and the load ends in
    // the "closed" failure.
    std::shared_ptr<TodaysTradesReader> reader = services.trades ? services.trades() : nullptr;
    std::weak_ptr<TodaysTradesReader> held = reader;
    ReportScreen<Trade>::Options o;
    o.frame.title = QString::fromLatin1(kRealisedTitle);
    // The cell builder keeps a copy of this same description, so headers and cells cannot drift
    // apart.
    const TableColumnDescriptions<Trade> columns = realisedPlColumns({.admin = admin, .client = isClient});
    o.frame.table.columns = columns.columns();
    o.frame.table.emptyMessage = QStringLiteral("No records found");
    o.withFilterBar = false;
    o.exportControl = false;
    o.rows.rowKey = [](const Trade& t) { return t.id; };
    o.rows.cellBuilder = [columns](const Trade& t, const ViewTableColumn& c) { return columns.cell(t, c); };
    // An empty exchange becomes no exchange filter rather than a search for the name "". The
    // symbol and client pass through as given.
    const TodaysTradesQuery query{exchange.isEmpty() ? std::nullopt : std::optional<QString>(exchange), symbol, client};
    o.source = [held, query](ScreenFilters, int) { return realisedLoad(held, query); };
    o.pageSize = 100;
    // Created without a parent, so whoever receives the pointer has to place it in a widget or
    // delete it.
    auto* screen = new ReportScreen<Trade>(std::move(o));
    screen->setObjectName(QStringLiteral("realised_pl"));
    screen->setMinimumHeight(600);
    // The reader ends with the screen.
    QObject::connect(screen, &QObject::destroyed, [reader]() mutable { reader.reset(); });
    return screen;
}

void RealisedPLDialog::show(QWidget* context, RealisedPLServices services, const QString& exchange,
                            const std::optional<QString>& symbol) {
    // The callback holds copies of the services and filters, so it does not depend on this call's
    // arguments still existing when it runs.
    showReportDrillDown(context, {.title = QString::fromLatin1(kRealisedTitle),
                                  .width = 1300,
                                  .height = 700,
                                  .content = [services, exchange, symbol](std::function<void()>) -> QWidget* {
                                      return content(services, exchange, symbol);
                                  }});
}

void TradeDialog::show(QWidget* context, RealisedPLServices services, const std::optional<QString>& exchange,
                       const QString& symbol, const QString& userName) {
    showReportDrillDown(context, {.title = QStringLiteral("Trade"),
                                  .width = 1300,
                                  .height = 700,
                                  .content = [services, exchange, symbol, userName](std::function<void()>) -> QWidget* {
                                      // A missing exchange travels as an empty string, which
                                      // content turns back into no filter.
                                      return RealisedPLDialog::content(services, exchange.value_or(QString()), symbol,
                                                                       userName);
                                  }});
}

} // namespace brakenvale
