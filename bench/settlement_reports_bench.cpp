// The settlement statement at scale: a reply of N users read and shown in both cards (goal at
// 5,000 users: 100 ms), and one column switch, which adds or removes the "INT" column and its
// footer cell on both cards (goal: 16 ms on the UI thread).
#include "features/settlement_reports/presentation/desktop/settlement_statement_screen.h"
#include "features/settlement_reports/presentation/desktop/shared_settlement_table.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

using namespace brakenvale;

namespace {

// Times two paths through SettlementReportView with a generated reply whose rows go to the profit
// or the loss list by the sign of their pnl. One benchmark parses the reply and sets the report on
// every pass; the other sets it once and then flips a column flag. Both keep one view for the
// whole run and pump events inside the timed loop, so the posted work an update leaves behind
// counts towards its time.
QJsonObject benchStatement(int users) {
    QJsonArray profit, loss;
    for (int i = 0; i < users; ++i) {
        // The pnl repeats every 37 users, from -20000 to 25009. Remainder 15 gives -1246.25 (loss)
        // and 16 gives 4 (profit), so 5,000 users make 2,835 profit rows and 2,165 loss rows.
        const double pnl = (i % 37) * 1250.25 - 20000;
        QJsonObject row{{"profile_id", 10000 + i},
                        {"username", QStringLiteral("user%1").arg(i)},
                        {"role", i % 9 == 0 ? QStringLiteral("MASTER") : QStringLiteral("CLIENT")},
                        {"pnl", pnl},
                        {"brokerage", 12.5 + i % 7},
                        {"interest", (i % 5) * 0.75},
                        {"introducer_fee", 1.25},
                        {"total", pnl - 12.5},
                        {"upper_pnl_sharing_pct", 40},
                        {"pnl_sharing_pct", 25.5}};
        (pnl >= 0 ? profit : loss).append(row);
    }
    return QJsonObject{{"profit", QJsonObject{{"rows", profit}}},
                       {"loss", QJsonObject{{"rows", loss}}},
                       {"admin", QJsonObject{{"pnl", -5000}, {"brokerage", 20}, {"total", -4980}}},
                       {"our", QJsonObject{{"pnl", 1200}, {"brokerage", -40}, {"interest", 3}}}};
}

void BM_SettlementStatementReadAndShown(benchmark::State& state) {
    const QJsonObject data = benchStatement(int(state.range(0)));
    SettlementReportView view({});
    view.resize(1600, 900);
    view.show();
    for (auto _ : state) {
        const SettlementReport report = SettlementReport::fromApiData(data);
        view.setReport(report);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view.profitCard()->sums().total);
    }
    state.counters["rows"] = double(view.profitCard()->rows().size() + view.lossCard()->rows().size());
}
BENCHMARK(BM_SettlementStatementReadAndShown)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_SettlementColumnSwitch(benchmark::State& state) {
    SettlementReportView view({});
    view.resize(1600, 900);
    view.show();
    view.setReport(SettlementReport::fromApiData(benchStatement(int(state.range(0)))));
    // Handles the events of the first load here, so that they don't fall into the first timed
    // switch.
    QCoreApplication::processEvents();
    bool on = false;
    for (auto _ : state) {
        on = !on;
        view.setColumns(on, false);
        QCoreApplication::processEvents();
    }
    // Read after the loop, so it reflects the last switch: the flag is on after an odd number of
    // passes and off after an even one.
    state.counters["columns"] = double(view.profitCard()->shownColumns().size());
}
BENCHMARK(BM_SettlementColumnSwitch)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication, which picks its platform plugin while being constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
