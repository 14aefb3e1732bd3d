// What one market watch change costs the profit-and-loss page: a quote of a held symbol reprices
// the live columns of the rows shown, the footer and the boxes; a quote of a symbol no row holds
// costs the comparison of the held quotes only, and no repaint.
#include "features/pnl_reports/presentation/desktop/pnl_report_view.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

using namespace brakenvale;

namespace {

struct BenchMarket {
    PositionQuoteBook book;
    std::vector<std::function<void()>> listeners;
    void change(const QString& symbol, double bid) {
        book.quotes.insert(symbol, PositionQuote{.bid = bid, .ask = bid + 0.5, .last = bid});
        for (const auto& f : listeners)
            f();
    }
};

QString benchSymbol(int i) {
    return QStringLiteral("SYM%1").arg(i, 4, 10, QLatin1Char('0'));
}

ProfitAndLossReportResult benchReport(int rows) {
    ProfitAndLossReportResult r;
    for (int i = 0; i < rows; ++i) {
        ProfitAndLossReport row;
        row.childProfileId = QString::number(1000 + i);
        row.username = QStringLiteral("child%1").arg(i);
        row.childRole = i % 10 == 0 ? QStringLiteral("MASTER") : QStringLiteral("CLIENT");
        row.realisedPnl = (i % 17) * 125.5 - 900;
        row.brk = 12 + i % 5;
        row.pnlSharingPct = 25;
        row.upperPnlSharingPct = 10;
        for (int p = 0; p < 5; ++p) {
            ProfitAndLossOpenPosition leg;
            leg.positionId = i * 10 + p;
            leg.symbol = benchSymbol((i * 5 + p) % 1000); // 1,000 held symbols of 2,000 quoted
            leg.side = p % 2 ? QStringLiteral("SELL") : QStringLiteral("BUY");
            leg.quantity = 1 + p;
            leg.entryPrice = 100 + p;
            row.openPositions.append(leg);
        }
        r.records.append(row);
    }
    r.summary.recordCount = rows;
    return r;
}

struct BenchPage {
    BenchMarket market;
    ProfitAndLossReportResult report;
    std::unique_ptr<ProfitAndLossReportView> view;
    int dataChanged = 0;

    explicit BenchPage(int rows) : report(benchReport(rows)) {
        for (int q = 0; q < 2000; ++q)
            market.book.quotes.insert(benchSymbol(q), PositionQuote{.bid = 100.0 + q % 7, .ask = 101, .last = 100});
        ProfitAndLossServices s;
        ProfitAndLossReportResult copy = report;
        s.load = [copy](std::optional<qint64>) -> QCoro::Task<Result<ProfitAndLossReportResult>> {
            return [](ProfitAndLossReportResult r) -> QCoro::Task<Result<ProfitAndLossReportResult>> {
                co_return Result<ProfitAndLossReportResult>(std::move(r));
            }(copy);
        };
        s.quotes = [this] { return market.book; };
        s.live.hold = [](const QStringList&) {};
        s.live.release = [](const QStringList&) {};
        s.live.onMarketChange = [this](QObject*, std::function<void()> f) { market.listeners.push_back(f); };
        s.live.quoteOf = [this](const QString& symbol) {
            const std::optional<PositionQuote> q = market.book.quoteForSymbol(symbol);
            return q ? ReportQuoteStamp{q->bid, q->ask, q->last, q->spreadPct, q->spreadActive, true}
                     : ReportQuoteStamp{};
        };
        s.role = [] { return QStringLiteral("master"); };
        s.spreadAware = [] { return false; };
        view = std::make_unique<ProfitAndLossReportView>(s, ProfitAndLossReportView::Mode::page);
        view->resize(1400, 900);
        view->show();
        QElapsedTimer waited;
        waited.start();
        while (view->loadedRows().size() != rows && waited.elapsed() < 20000)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QObject::connect(&view->table()->model(), &QAbstractItemModel::dataChanged, [this] { ++dataChanged; });
    }
};

void BM_PnlHeldQuoteChange(benchmark::State& state) {
    BenchPage page(int(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        page.market.change(benchSymbol(n % 1000), 100.0 + (n % 50) * 0.25 + 1);
        page.view->table()->model().flushPendingChanges();
        page.view->flushFigures();
        ++n;
    }
    state.counters["repaints"] = double(page.view->liveRepaints());
    state.counters["rows"] = double(page.view->loadedRows().size());
}
BENCHMARK(BM_PnlHeldQuoteChange)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_PnlUnrelatedQuoteChange(benchmark::State& state) {
    BenchPage page(int(state.range(0)));
    const int repaintsBefore = page.view->liveRepaints();
    page.dataChanged = 0;
    int n = 0;
    for (auto _ : state) {
        page.market.change(benchSymbol(1000 + n % 1000), 100.0 + (n % 50) * 0.25 + 1);
        page.view->table()->model().flushPendingChanges();
        ++n;
    }
    state.counters["repaints"] = double(page.view->liveRepaints() - repaintsBefore);
    state.counters["dataChanged"] = double(page.dataChanged);
}
BENCHMARK(BM_PnlUnrelatedQuoteChange)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
