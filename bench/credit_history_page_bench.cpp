// The Credit History page of a client with 10,000 and 50,000 credit movements over the sandbox on
// loopback (on a thread of its own, so that the UI thread pays only for the client's work): from
// the page's opening to its first rows, then the next pages as the list asks for them. Reported:
// the requests sent, the record count and the longest UI-thread stall, and the memory above the
// window before the page. Then the page's spreadsheet export of every movement with only its first
// page loaded: the pages read for it, the texts and the file, with the longest UI-thread stall
// and the memory above the window before the page.
#include "bench_sandbox_layer.h"
#include "core/export/export_file_saver.h"
#include "core/export/table_export_service.h"
#include "core/utils/deferred_module.h"
#include "features/audit_reports/presentation/desktop/credit_history_page.h"
#include "sandbox/wallet_routes.h"
#include "ui_stall_probe.h"

#include <QApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace brakenvale;
using brakenvale::bench::UiStallProbe;

constexpr qint64 kBenchClient = 5;

// The bench client's credit history: `movements` transfers booked by its master.
void bookCreditMovements(sandbox::SandboxServer& server, int movements) {
    if (sandbox::WalletLedger* ledger = sandbox::walletLedger(server))
        for (int i = 0; i < movements; ++i)
            ledger->book(3, kBenchClient, 100 + i % 7, QStringLiteral("FUTURES"), QStringLiteral("Credit %1").arg(i),
                         QStringLiteral("CREDIT_TRANSFER"), QStringLiteral("master"), 1);
}

void BM_CreditHistoryPage(benchmark::State& state) {
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    const int movements = int(state.range(0));
    bench::BenchSandboxLayer sandbox(QStringLiteral("client"), [movements](sandbox::SandboxServer& server) {
        bookCreditMovements(server, movements);
    });
    const double before = bench::residentMb();
    UiStallProbe probe;
    double grown = 0;
    int records = 0;
    int held = 0;
    for (auto _ : state) {
        AuditPageServices services;
        services.api = &sandbox.layer().apiType();
        services.endpoints = &sandbox.layer().api();
        services.role = QStringLiteral("client");
        services.profileId = kBenchClient;
        probe.begin();
        auto view = std::make_unique<CreditHistoryReportView>(std::move(services), CreditHistoryReportView::Mode::page);
        view->resize(1200, 800);
        view->show();
        const bool shown = UiStallProbe::pumpUntil(
            [&] { return view->rows() && view->rows()->size() > 0 && !view->loadStatus().loading; }, 100000000);
        // Three more pages, as a person scrolling on would ask for them.
        for (int page = 0; page < 3 && shown; ++page) {
            bool ended = false;
            auto more = [](CreditHistoryReportView* v, bool* flag) -> QCoro::Task<void> {
                co_await v->loadMore();
                *flag = true;
            }(view.get(), &ended);
            UiStallProbe::pumpUntil([&] { return ended; }, 100000000);
        }
        view->flushFigures();
        probe.end();
        if (!shown) {
            brakenvale::bench::failBench(state, "the credit history did not show");
            break;
        }
        records = view->recordCount();
        held = view->rows()->size();
        if (records < movements) {
            brakenvale::bench::failBench(
                state, QStringLiteral("the page counted %1 of %2 movements").arg(records).arg(movements));
            break;
        }
        grown = std::max(grown, bench::residentMb() - before);
    }
    state.counters["records"] = records;
    state.counters["rows_held"] = held;
    state.counters["stall_ms"] = probe.longestMs();
    state.counters["stall_cpu_ms"] = probe.longestCpuMs();
    state.counters["rss_growth_mb"] = grown;
}
BENCHMARK(BM_CreditHistoryPage)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A save dialog that answers a fresh file in `folder`, and an opener that opens nothing.
class BenchSaveDialog final : public SaveFileDialog {
public:
    explicit BenchSaveDialog(QString folder) : m_folder(std::move(folder)) {}
    QCoro::Task<std::optional<QString>> chooseSavePath(QString, QString, QString) override {
        co_return std::optional<QString>(m_folder + QStringLiteral("/credit_%1").arg(++m_calls));
    }

private:
    QString m_folder;
    int m_calls = 0;
};
class BenchOpener final : public FileOpener {
public:
    Result<Unit> open(const QString&) override { return Unit{}; }
};

void BM_CreditHistoryExport(benchmark::State& state) {
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    const int movements = int(state.range(0));
    bench::BenchSandboxLayer sandbox(QStringLiteral("client"), [movements](sandbox::SandboxServer& server) {
        bookCreditMovements(server, movements);
        // The sandbox keeps no record of the pages it answered:
        // the memory is the client's.
        sandbox::SandboxServer* answering = &server;
        QObject::connect(&server, &sandbox::SandboxServer::answered, &server,
                         [answering] { answering->clearCaptured(); });
    });
    QTemporaryDir folder;
    BenchSaveDialog dialog(folder.path());
    BenchOpener opener;
    ExportFileSaver saver(dialog, opener);
    TableExportService exporter(
        saver, [] { return qint64(1); }, folder.filePath(QStringLiteral("private")));
    const double before = bench::residentMb();
    UiStallProbe probe;
    double grown = 0;
    double fileMb = 0;
    int held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        AuditPageServices services;
        services.api = &sandbox.layer().apiType();
        services.endpoints = &sandbox.layer().api();
        services.role = QStringLiteral("client");
        services.profileId = kBenchClient;
        services.exporter = &exporter;
        auto view = std::make_unique<CreditHistoryReportView>(std::move(services), CreditHistoryReportView::Mode::page);
        view->resize(1200, 800);
        view->show();
        const bool shown = UiStallProbe::pumpUntil(
            [&] { return view->rows() && view->rows()->size() > 0 && !view->loadStatus().loading; }, 100000000);
        state.ResumeTiming();
        if (!shown) {
            brakenvale::bench::failBench(state, "the credit history did not show");
            break;
        }
        probe.begin();
        std::optional<ScreenExportOutcome> outcome;
        auto exporting = [](CreditHistoryReportView* v, std::optional<ScreenExportOutcome>* out) -> QCoro::Task<void> {
            *out = co_await v->exportReport(TableExportService::Format::xlsx);
        }(view.get(), &outcome);
        UiStallProbe::pumpUntil([&] { return outcome.has_value(); }, 1000000000);
        probe.end();
        grown = std::max(grown, bench::residentMb() - before);
        if (outcome != ScreenExportOutcome::saved) {
            brakenvale::bench::failBench(state, "the export was not saved");
            break;
        }
        fileMb = double(QFileInfo(view->lastExportPath()).size()) / (1024.0 * 1024.0);
        held = view->rows()->size();
        if (fileMb * 1024 * 1024 < 1024) {
            brakenvale::bench::failBench(state,
                                         QStringLiteral("the export wrote no document to ") + view->lastExportPath());
            break;
        }
    }
    state.counters["rows_held"] = held;
    state.counters["file_mb"] = fileMb;
    state.counters["stall_ms"] = probe.longestMs();
    state.counters["stall_cpu_ms"] = probe.longestCpuMs();
    state.counters["rss_growth_mb"] = grown;
}
BENCHMARK(BM_CreditHistoryExport)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DeferredModule::setModuleFolder(QStringLiteral(BRAKENVALE_MODULE_FOLDER));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return brakenvale::bench::benchExitCode();
}
