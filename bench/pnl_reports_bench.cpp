// What one market watch change costs the profit-and-loss page: a quote of a held symbol reprices
// the live columns of the rows shown, the footer and the boxes; a quote of a symbol no row holds
// costs the comparison of the held quotes only, and no repaint. At a broker's size (5,000 and
// 50,000 children): the page from the report's reply to its first rows, a market move, and the
// spreadsheet and PDF exports from the press to the file, each with the longest UI-thread stall
// and the memory above the window before the page.
#include "core/export/export_file_saver.h"
#include "core/export/table_export_service.h"
#include "core/utils/deferred_module.h"
#include "features/pnl_reports/data/pnl_report_remote_data_source.h"
#include "features/pnl_reports/presentation/default_our_net_cubit.h"
#include "features/pnl_reports/presentation/desktop/pnl_report_view.h"
#include "ui_stall_probe.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <limits>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

// The reply body of `rows` as the server sends it.
QJsonValue benchReplyBody(const ProfitAndLossReportResult& report) {
    QJsonArray records;
    for (const ProfitAndLossReport& row : report.records) {
        QJsonArray open;
        for (const ProfitAndLossOpenPosition& leg : row.openPositions)
            open.append(QJsonObject{{"position_id", leg.positionId},
                                    {"symbol", leg.symbol},
                                    {"side", leg.side},
                                    {"quantity", leg.quantity},
                                    {"entry_price", leg.entryPrice},
                                    {"current_price", leg.entryPrice},
                                    {"unrealized_pnl", 0}});
        records.append(QJsonObject{{"child_profile_id", row.childProfileId.toLongLong()},
                                   {"username", row.username},
                                   {"child_role", row.childRole},
                                   {"pnl_sharing_pct", row.pnlSharingPct},
                                   {"upper_pnl_sharing_pct", row.upperPnlSharingPct},
                                   {"realised_pnl", row.realisedPnl},
                                   {"brk", row.brk},
                                   {"open_positions", open}});
    }
    return QJsonObject{{"success", true},
                       {"data", QJsonObject{{"records", records}, {"totalRecordCount", records.size()}}}};
}

// The report's reply as the request layer hands it over: `body`, let go of once read.
ProfitAndLossReportRemoteDataSource::Get benchReplyOf(std::shared_ptr<QJsonValue> body) {
    return [body](QString) -> QCoro::Task<ApiResponse> {
        ApiResponse reply;
        reply.statusCode = 200;
        reply.data = std::exchange(*body, QJsonValue());
        co_return reply;
    };
}
QString benchReportUrl(std::optional<qint64>) {
    return QStringLiteral("pnl");
}

struct BenchPage {
    BenchMarket market;
    ProfitAndLossReportResult report;
    std::unique_ptr<ProfitAndLossReportView> view;
    int dataChanged = 0;
    double firstRowsMs = -1; // from the page's opening to its first rows in the table

    // `source`: the page reads the report through it (the reply's body read as the client reads
    // it); none: the report is handed over as rows.
    explicit BenchPage(int rows, TableExportService* exporter = nullptr, bench::UiStallProbe* probe = nullptr,
                       ProfitAndLossReportRemoteDataSource* source = nullptr)
        : report(source ? ProfitAndLossReportResult{} : benchReport(rows)) {
        for (int q = 0; q < 2000; ++q)
            market.book.quotes.insert(benchSymbol(q), PositionQuote{.bid = 100.0 + q % 7, .ask = 101, .last = 100});
        ProfitAndLossServices s;
        ProfitAndLossReportResult copy = report;
        s.load = [copy](std::optional<qint64>) -> QCoro::Task<Result<ProfitAndLossReportParts>> {
            return [](ProfitAndLossReportResult r) -> QCoro::Task<Result<ProfitAndLossReportParts>> {
                co_return Result<ProfitAndLossReportParts>(ProfitAndLossReportParts::whole(std::move(r)));
            }(copy);
        };
        if (source)
            s.load = [source](std::optional<qint64> profile) { return source->getProfitAndLossReportInParts(profile); };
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
        s.exporter = exporter;
        if (probe)
            probe->begin();
        view = std::make_unique<ProfitAndLossReportView>(s, ProfitAndLossReportView::Mode::page);
        view->resize(1400, 900);
        view->show();
        QElapsedTimer waited;
        waited.start();
        // The report's rows reach the table page by page: the page is loaded once all are in.
        while ((view->loadedRows().size() != rows || view->table()->model().rowCount() != rows) &&
               waited.elapsed() < 60000) {
            QCoreApplication::processEvents();
            if (firstRowsMs < 0 && view->table()->model().rowCount() > 0)
                firstRowsMs = double(waited.nsecsElapsed()) / 1e6;
        }
        QCoreApplication::processEvents();
        if (probe)
            probe->end();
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

// The page at a broker's size: from the report's reply to its rows, footer and boxes shown, and
// (first_rows_ms) to its first rows in the table.
// Arg 1: from the reply's decoded body (its rows read by the client's reader), which the reader
// owns and lets go as the request layer's reply would; arg 0: from rows. rss_growth_mb: the
// resident memory the page added once every row is shown (the body, made before, is counted
// while the page holds it).
void BM_PnlPageLoad(benchmark::State& state) {
    bench::UiStallProbe probe;
    double grown = 0;
    const int rows = int(state.range(0));
    std::optional<ProfitAndLossReportRemoteDataSource> source;
    auto body = std::make_shared<QJsonValue>();
    if (state.range(1) == 1) {
        source.emplace(benchReplyOf(body), benchReportUrl);
    }
    double firstRows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (source)
            *body = benchReplyBody(benchReport(rows));
        const double before = bench::residentMb();
        state.ResumeTiming();
        BenchPage page(rows, nullptr, &probe, source ? &*source : nullptr);
        grown = std::max(grown, bench::residentMb() - before);
        firstRows = std::max(firstRows, page.firstRowsMs);
    }
    state.counters["first_rows_ms"] = firstRows;
    state.counters["stall_ms"] = probe.longestMs();
    state.counters["stall_cpu_ms"] = probe.longestCpuMs();
    state.counters["rss_growth_mb"] = grown;
}
BENCHMARK(BM_PnlPageLoad)->ArgsProduct({{5000, 50000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(2);

// The market watch's our-net figure of a master with 5,000 and 50,000 children at sign-in: from the
// report's decoded reply to the figure, with the longest UI-thread stall (the report is read
// and priced on workers) and the memory the loaded report holds.
void BM_PnlOurNetFigureLoad(benchmark::State& state) {
    const int rows = int(state.range(0));
    bench::UiStallProbe probe;
    auto body = std::make_shared<QJsonValue>();
    ProfitAndLossReportRemoteDataSource source(benchReplyOf(body), benchReportUrl);
    BenchMarket market;
    for (int q = 0; q < 2000; ++q)
        market.book.quotes.insert(benchSymbol(q), PositionQuote{.bid = 100.0 + q % 7, .ask = 101, .last = 100});
    double grown = 0, figure = 0;
    for (auto _ : state) {
        state.PauseTiming();
        *body = benchReplyBody(benchReport(rows));
        const double before = bench::residentMb();
        state.ResumeTiming();
        DefaultOurNetCubit cubit([&source] { return source.getProfitAndLossReport(std::nullopt); },
                                 [&market] { return market.book; }, [] { return false; });
        probe.begin();
        cubit.ensureLoaded();
        bench::UiStallProbe::pumpUntil([&] { return cubit.isLoaded(); }, std::numeric_limits<int>::max());
        const QStringList symbols = cubit.openPositionSymbols();
        figure = cubit.liveOurNet();
        probe.end();
        grown = std::max(grown, bench::residentMb() - before);
        benchmark::DoNotOptimize(symbols);
    }
    state.counters["figure"] = figure;
    state.counters["stall_ms"] = probe.longestMs();
    state.counters["stall_cpu_ms"] = probe.longestCpuMs();
    state.counters["rss_growth_mb"] = grown;
}
BENCHMARK(BM_PnlOurNetFigureLoad)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(2);

// One market move of a held symbol over the page at a broker's size, to its repaint.
void BM_PnlMarketMove(benchmark::State& state) {
    const double before = bench::residentMb();
    BenchPage page(int(state.range(0)));
    bench::UiStallProbe probe;
    int n = 0;
    for (auto _ : state) {
        probe.begin();
        page.market.change(benchSymbol(n % 1000), 100.0 + (n % 50) * 0.25 + 1);
        bench::UiStallProbe::pumpUntil([] { return false; }, 3);
        page.view->table()->model().flushPendingChanges();
        page.view->flushFigures();
        probe.end();
        ++n;
    }
    state.counters["stall_ms"] = probe.longestMs();
    state.counters["stall_cpu_ms"] = probe.longestCpuMs();
    state.counters["rss_growth_mb"] = bench::residentMb() - before;
}
BENCHMARK(BM_PnlMarketMove)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Answers the save dialog with a file in a folder of the bench's own: the cost up to the file
// on disk.
struct BenchSaveTo final : SaveFileDialog {
    QString path;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString, QString, QString) override {
        co_return std::optional<QString>(path);
    }
};

using bench::failBench;
struct BenchNoOpen final : FileOpener {
    Result<Unit> open(const QString&) override { return Unit{}; }
};

// The top bar's export of the page at a broker's size, from the press to the save dialog.
void BM_PnlExport(benchmark::State& state) {
    const bool pdf = state.range(1) == 1;
    const double before = bench::residentMb();
    QTemporaryDir folder;
    if (!folder.isValid()) {
        failBench(state, QStringLiteral("no folder for the export: ") + folder.errorString());
        return;
    }
    BenchSaveTo dialog;
    dialog.path = folder.filePath(pdf ? QStringLiteral("pnl.pdf") : QStringLiteral("pnl.xlsx"));
    BenchNoOpen opener;
    ExportFileSaver saver(dialog, opener);
    TableExportService service(
        saver, [] { return qint64(1); }, QDir::temp().filePath(QStringLiteral("bench-pnl-export")));
    BenchPage page(int(state.range(0)), &service);
    bench::UiStallProbe probe;
    double grown = 0;
    for (auto _ : state) {
        probe.begin();
        bool ended = false;
        auto running = [](ProfitAndLossReportView* view, bool asPdf, bool* flag) -> QCoro::Task<void> {
            co_await view->exportReport(asPdf ? TableExportService::Format::pdf : TableExportService::Format::xlsx);
            *flag = true;
        }(page.view.get(), pdf, &ended);
        bench::UiStallProbe::pumpUntil([&] { return ended; }, 100000000);
        probe.end();
        grown = std::max(grown, bench::residentMb() - before);
        const QFileInfo saved(dialog.path);
        if (!saved.exists() || saved.size() < 1024) {
            failBench(state, QStringLiteral("the export wrote no document to ") + dialog.path);
            return;
        }
        QFile::remove(dialog.path);
    }
    state.counters["stall_ms"] = probe.longestMs();
    state.counters["stall_cpu_ms"] = probe.longestCpuMs();
    state.counters["rss_growth_mb"] = grown;
}
BENCHMARK(BM_PnlExport)
    ->Args({5000, 0})
    ->Args({50000, 0})
    ->Args({5000, 1})
    ->Args({50000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The page opened on the report's reply and closed, ten times: the resident memory after the
// last close against that after the first (what the first opening loads for good, fonts and the
// like, is not the page's), with the allocator's free memory given back before each reading.
// Fails when a page showed no rows, or when the ten cycles grew more than 20 MB.
void BM_PnlPageOpenClose(benchmark::State& state) {
    const int rows = int(state.range(0));
    auto body = std::make_shared<QJsonValue>();
    ProfitAndLossReportRemoteDataSource source(benchReplyOf(body), benchReportUrl);
    const auto settledMb = [] {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
        return bench::residentMb();
    };
    double first = 0, last = 0;
    for (auto _ : state) {
        for (int cycle = 0; cycle < 11; ++cycle) {
            *body = benchReplyBody(benchReport(rows));
            {
                BenchPage page(rows, nullptr, nullptr, &source);
                if (page.view->table()->model().rowCount() != rows) {
                    failBench(state, QStringLiteral("the page showed %1 of %2 rows")
                                         .arg(page.view->table()->model().rowCount())
                                         .arg(rows));
                    return;
                }
            }
            (cycle == 0 ? first : last) = settledMb();
        }
    }
    state.counters["rss_after_first_mb"] = first;
    state.counters["rss_growth_10_cycles_mb"] = last - first;
    if (last - first > 20)
        failBench(state, QStringLiteral("ten cycles grew %1 MB").arg(last - first, 0, 'f', 1));
}
BENCHMARK(BM_PnlPageOpenClose)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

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
    DeferredModule::setModuleFolder(QStringLiteral(BRAKENVALE_MODULE_FOLDER));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return bench::benchExitCode();
}
