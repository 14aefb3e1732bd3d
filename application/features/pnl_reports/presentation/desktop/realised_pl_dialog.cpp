#include "features/pnl_reports/presentation/desktop/realised_pl_dialog.h"

#include "core/widgets/desktop/screens/report_drill_down.h"
#include "core/widgets/desktop/screens/report_screen.h"
#include "features/trades/domain/trades_table_export.h"
#include "features/trades/presentation/trades_bloc.h"

#include <QPointer>

namespace brakenvale {

namespace {

constexpr char kRealisedTitle[] = "Released PL";

struct RealisedQuery {
    std::optional<QString> exchange;
    std::optional<QString> symbol;
    std::optional<QString> client;
};

QCoro::Task<Result<ListPage<Trade>>> realisedLoad(QPointer<TradesBloc> bloc, RealisedQuery query) {
    if (!bloc)
        co_return Result<ListPage<Trade>>(ServerFailure(QStringLiteral("closed")));
    TradesFilters filters; // today to today
    // One load carrying every filter: no unfiltered answer can come after it.
    filters.exchange = query.exchange;
    filters.symbol = query.symbol;
    filters.client = query.client;
    auto loading = bloc->applyFilters(std::move(filters));
    co_await loading;
    if (!bloc)
        co_return Result<ListPage<Trade>>(ServerFailure(QStringLiteral("closed")));
    const TradesState& state = bloc->state();
    if (state.phase == TradesState::Phase::error)
        co_return Result<ListPage<Trade>>(ServerFailure(state.errorMessage));
    ListPage<Trade> page;
    page.rows.assign(state.filteredTrades.begin(), state.filteredTrades.end());
    page.hasNextPage = false;
    page.totalCount = int(state.filteredTrades.size());
    co_return Result<ListPage<Trade>>(std::move(page));
}

} // namespace

QWidget* RealisedPLDialog::content(RealisedPLServices services, const QString& exchange,
                                   const std::optional<QString>& symbol, const std::optional<QString>& client) {
    const QString role = services.role ? services.role().toLower() : QString();
    const bool isClient = role == u"client";
    const bool admin = role == u"admin" || role == u"superadmin" || role == u"super_admin";
    auto* holder = new QObject; // the trades state holder's parent until the screen takes it
    TradesBloc* bloc = services.orders ? new TradesBloc(TradesBloc::Deps{.orders = services.orders}, holder) : nullptr;
    QPointer<TradesBloc> held(bloc);
    ReportScreen<Trade>::Options o;
    o.frame.title = QString::fromLatin1(kRealisedTitle);
    o.frame.table.columns = TradesTableExport::columns(admin, isClient, false);
    o.frame.table.emptyMessage = QStringLiteral("No records found");
    o.withFilterBar = false;
    o.exportControl = false;
    o.rows.rowKey = [](const Trade& t) { return t.id; };
    o.rows.cellBuilder = [](const Trade& t, const ViewTableColumn& c) {
        return CellContent::textCell(TradesTableExport::cellValue(t, c, {}));
    };
    const RealisedQuery query{exchange.isEmpty() ? std::nullopt : std::optional<QString>(exchange), symbol, client};
    o.source = [held, query](ScreenFilters, int) { return realisedLoad(held, query); };
    o.pageSize = 100;
    auto* screen = new ReportScreen<Trade>(std::move(o));
    screen->setObjectName(QStringLiteral("realised_pl"));
    screen->setMinimumHeight(600);
    holder->setParent(screen);
    return screen;
}

void RealisedPLDialog::show(QWidget* context, RealisedPLServices services, const QString& exchange,
                            const std::optional<QString>& symbol) {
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
                                      return RealisedPLDialog::content(services, exchange.value_or(QString()), symbol,
                                                                       userName);
                                  }});
}

} // namespace brakenvale
