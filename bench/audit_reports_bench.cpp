// The audit reports' live paths over the shared table: a credit message made into its row,
// upserted into the held credit history (newest first) with the footer's exact total and the
// frame's flush; and a page of 20 trade logs, half of them repeating held ids, merged into the
// held list under the local user filter. The argument is the number of held rows. Each frame
// is timed through its repaint; `model_ms` is the part before it (rows, total, model flush),
// which is what grows with the rows held, while the repaint draws only the rows in view.
#include "core/widgets/desktop/table/live_table_rows.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "features/audit_reports/domain/credit_history_records.h"
#include "features/audit_reports/domain/trade_logs_records.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

using namespace brakenvale;

namespace {

ViewDataTableOptions benchTable(QList<ViewTableColumn> columns, const QString& sortColumn) {
    ViewDataTableOptions o;
    o.columns = std::move(columns);
    o.initialSortColumn = sortColumn;
    o.sortAscending = false;
    return o;
}

void BM_CreditHistoryLiveUpsert(benchmark::State& state) {
    const int held = int(state.range(0));
    const QDateTime start = QDateTime::currentDateTime().addDays(-30);
    std::vector<CreditHistory> rows;
    rows.reserve(std::size_t(held));
    for (int i = 0; i < held; ++i) {
        CreditHistory r;
        r.id = QString::number(i + 1);
        r.time = start.addSecs(i);
        r.type = i % 3 ? QStringLiteral("Credit") : QStringLiteral("Debit");
        r.amount = i % 3 ? 100.25 : -40.5;
        r.balance = 1000 + i;
        r.comment = QStringLiteral("Weekly credit");
        rows.push_back(r);
    }
    LiveTableRows<CreditHistory>::Functions fn;
    fn.rowKey = [](const CreditHistory& r) { return r.id; };
    fn.cellBuilder = [](const CreditHistory& r, const ViewTableColumn& c) {
        if (c.id == u"amount")
            return CellContent::numberCell(r.amount);
        return CellContent::textCell(r.comment);
    };
    fn.sortValue = [](const CreditHistory& r, const QString&) -> SortValue {
        return double(r.time.toMSecsSinceEpoch());
    };
    auto live = std::make_shared<LiveTableRows<CreditHistory>>(std::move(rows), fn);
    ViewDataTable table(benchTable({{.id = "dateTime", .label = "DATE TIME", .width = 210},
                                    {.id = "amount", .label = "AMOUNT", .width = 200, .numeric = true},
                                    {.id = "comment", .label = "COMMENT", .width = 150}},
                                   QStringLiteral("dateTime")));
    table.resize(1000, 700);
    table.setRows(live, 1);
    table.show();
    QCoreApplication::processEvents();
    int next = 0;
    double worst = 0;
    qint64 modelNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        WalletCreditStreamMessage m;
        m.transactionId = QStringLiteral("live-%1").arg(++next);
        m.fromProfileId = 2;
        m.toProfileId = 5;
        m.amount = 250;
        m.toBalanceAfter = 5000;
        m.txnType = QStringLiteral("CREDIT_TRANSFER");
        // Each message arrives twice (slot, then stream): the second replaces the first.
        for (int delivery = 0; delivery < 2; ++delivery)
            if (std::optional<CreditHistory> row = credit_history::liveRow(m, 5, QStringLiteral("client")))
                live->upsert(std::move(*row));
        // The footer's total over the rows shown, as the screen's totals hook adds it.
        credit_history::AmountSum sum;
        for (int i = 0; i < table.model().rowCount(); ++i)
            sum.add(live->row(table.model().sourceRow(i)).amount);
        benchmark::DoNotOptimize(sum.total());
        table.model().flushPendingChanges();
        modelNs += timer.nsecsElapsed();
        QCoreApplication::processEvents();
        worst = std::max(worst, double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["max_ms"] = worst;
    state.counters["model_ms"] = double(modelNs) / 1e6 / double(state.iterations());
    state.counters["rows"] = table.model().rowCount();
}
BENCHMARK(BM_CreditHistoryLiveUpsert)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_TradeLogsPageMerge(benchmark::State& state) {
    const int held = int(state.range(0));
    const QDateTime start = QDateTime::currentDateTime().addDays(-1);
    const auto logOf = [&](int i) {
        TradeLog t;
        t.id = QString::number(i);
        t.clientUsername = QStringLiteral("client%1").arg(i % 50);
        t.exchange = QStringLiteral("MCX");
        t.symbol = QStringLiteral("GOLD");
        t.qty = i % 7;
        t.price = 100 + i % 13;
        t.timestamp = start.addSecs(i);
        return t;
    };
    std::vector<TradeLog> base;
    base.reserve(std::size_t(held));
    for (int i = 0; i < held; ++i)
        base.push_back(logOf(i));
    LiveTableRows<TradeLog>::Functions fn;
    fn.rowKey = [](const TradeLog& r) { return r.id; };
    fn.cellBuilder = [](const TradeLog& r, const ViewTableColumn& c) {
        if (c.id == u"qty")
            return CellContent::numberCell(r.qty);
        return CellContent::textCell(r.symbol);
    };
    fn.sortValue = [](const TradeLog& r, const QString&) -> SortValue {
        return double(r.timestamp.toMSecsSinceEpoch());
    };
    fn.filter = [](const TradeLog& r) {
        return trade_logs::matches(r, QStringLiteral("All"), QStringLiteral("MCX"), QString());
    };
    auto live = std::make_shared<LiveTableRows<TradeLog>>(std::move(base), fn);
    ViewDataTable table(benchTable({{.id = "updateTime", .label = "UPDATE TIME", .width = 210},
                                    {.id = "qty", .label = "QTY", .width = 90, .numeric = true},
                                    {.id = "symbol", .label = "SYMBOL", .width = 130}},
                                   QStringLiteral("updateTime")));
    table.resize(1000, 700);
    table.setRows(live, 1);
    table.show();
    QCoreApplication::processEvents();
    int next = held;
    double worst = 0;
    qint64 modelNs = 0;
    for (auto _ : state) {
        std::vector<TradeLog> page;
        for (int i = 0; i < 10; ++i)
            page.push_back(logOf((next * 7 + i * 31) % held)); // held ids: replaced in place
        for (int i = 0; i < 10; ++i)
            page.push_back(logOf(next++));
        QElapsedTimer timer;
        timer.start();
        live->appendPage(std::move(page));
        table.model().flushPendingChanges();
        modelNs += timer.nsecsElapsed();
        QCoreApplication::processEvents();
        worst = std::max(worst, double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["max_ms"] = worst;
    state.counters["model_ms"] = double(modelNs) / 1e6 / double(state.iterations());
    state.counters["rows"] = table.model().rowCount();
}
BENCHMARK(BM_TradeLogsPageMerge)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
