// The script master of one large exchange (up to 200 pages of 100): what reading the pages and
// sorting the rows cost, and what one ban toggle costs the UI thread until its cells repainted.
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/settings_views/data/script_master_remote_data_source.h"
#include "features/settings_views/presentation/desktop/script_master_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTableView>

#include <benchmark/benchmark.h>

using namespace brakenvale;
using namespace brakenvale::settings_views;

namespace {

// The same index gives the same record in every run. Multiplying by 7919, which shares no factor
// with 100000, scatters the titles without repeating one below 100,000 rows: index 1 becomes
// "Symbol 7919" and index 13 "Symbol 2947", so the rows don't arrive sorted by symbol.
QJsonObject benchRecord(int i) {
    return QJsonObject{{"symbol_id", i + 1},
                       {"exchange_name", "MCX"},
                       {"symbol_title", QStringLiteral("Symbol %1").arg((i * 7919) % 100000)},
                       {"expiry_date", "2026-01-29"},
                       {"trade_attribute", i % 5 == 0 ? "CLOSE" : "FULL"},
                       {"allow_trade", i % 3 != 0},
                       {"banned", i % 11 == 0},
                       {"ban_by", "MASTER"}};
}

// Splits the records into reply bodies of 100. The inner bound also stops at `rows`, so a last
// page may be short, and only that page says there is no next one: for 2000 rows the page starting
// at 1900 tests 2000 < 2000.
QList<QJsonValue> benchPages(int rows) {
    QList<QJsonValue> pages;
    for (int first = 0; first < rows; first += 100) {
        QJsonArray records;
        for (int i = first; i < first + 100 && i < rows; ++i)
            records.append(benchRecord(i));
        pages.append(QJsonObject{{"success", true},
                                 {"data", QJsonObject{{"records", records}, {"hasNextPage", first + 100 < rows}}}});
    }
    return pages;
}

// Goes through the same page reader that BM_ScriptMasterReadPages times, so the sort and toggle
// benches work on rows as the reader makes them. One `now` serves all pages.
QList<ScriptMaster> benchRows(int rows) {
    QList<ScriptMaster> out;
    const QDateTime now = QDateTime::currentDateTime();
    for (const QJsonValue& page : benchPages(rows))
        out.append(readScriptMasterPage(page, 1, now).value().rows);
    return out;
}

// The JSON pages are built before the loop, so only the reading is timed.
void BM_ScriptMasterReadPages(benchmark::State& state) {
    const QList<QJsonValue> pages = benchPages(int(state.range(0)));
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state) {
        qsizetype read = 0;
        for (const QJsonValue& page : pages)
            read += readScriptMasterPage(page, 1, now).value().rows.size();
        // Keeps the row count observable, so the compiler can't drop the reads as unused.
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScriptMasterReadPages)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ScriptMasterSort(benchmark::State& state) {
    const QList<ScriptMaster> rows = benchRows(int(state.range(0)));
    const QString columns[] = {QStringLiteral("symbol"), QStringLiteral("bannedByMaster"),
                               QStringLiteral("expiryDate")};
    int n = 0;
    // The column changes every run and the direction alternates, so six runs cover each column
    // both ways, and the reported time is a mean over them. `rows` is const, so every sort starts
    // from the same order. Every record has the same expiry date, which makes that column all
    // ties.
    for (auto _ : state) {
        QList<ScriptMaster> sorted = sortScriptMasters(rows, columns[n % 3], n % 2 == 0);
        benchmark::DoNotOptimize(sorted.data());
        ++n;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScriptMasterSort)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Answers from memory without suspending and ignores the filters, so no network or disk time
// enters the toggle bench.
class BenchRepository final : public ScriptMasterRepository {
public:
    explicit BenchRepository(QList<ScriptMaster> rows) : m_rows(std::move(rows)) {}
    QCoro::Task<Result<QList<ScriptMaster>>> getScriptMastersWithFilters(QString, std::optional<QString>,
                                                                         std::function<bool()>) override {
        auto rows = m_rows;
        co_return rows;
    }
    QCoro::Task<Result<QStringList>> getExchanges() override { co_return QStringList{QStringLiteral("MCX")}; }
    QCoro::Task<Result<std::optional<QString>>> exportToExcel(QList<ScriptMaster>) override {
        co_return std::optional<QString>();
    }
    QCoro::Task<Result<std::optional<QString>>> exportToPdf(QList<ScriptMaster>) override {
        co_return std::optional<QString>();
    }

private:
    QList<ScriptMaster> m_rows;
};

// One switch flipped and answered at once: the state holder's two states, the table's cells
// and the viewport's repaint.
void BM_ScriptMasterBanToggle(benchmark::State& state) {
    // The ban update succeeds at once with an empty result, which leaves only the client's side of
    // a toggle to measure.
    ScriptMasterBanServices bans;
    bans.bulkUpdateBans = [](std::optional<qint64>,
                             QJsonArray) -> QCoro::Task<Result<symbol_settings::SymbolBulkUpdateResult>> {
        co_return symbol_settings::SymbolBulkUpdateResult{};
    };
    bans.storedProfileId = [] { return std::optional<QString>(QStringLiteral("7")); };
    auto bloc =
        std::make_shared<ScriptMasterBloc>(std::make_shared<BenchRepository>(benchRows(int(state.range(0)))), bans);
    ScriptMasterView view(bloc, true, ScriptMasterView::Place::page);
    view.resize(1400, 800);
    view.show();
    QElapsedTimer waited;
    waited.start();
    // Both waits share this one clock, so together they get ten seconds, not ten each.
    while (!bloc->loaded() && waited.elapsed() < 10000)
        QCoreApplication::processEvents();
    bloc->add(ApplyScriptMasterFiltersEvent{QStringLiteral("MCX"), std::nullopt});
    while ((!bloc->loaded() || !bloc->loaded()->showTable) && waited.elapsed() < 10000)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QList<ScriptMaster> shown = bloc->loaded()->filteredScripts();
    int n = 0;
    for (auto _ : state) {
        const ScriptMaster& row = shown.at(n % 10);
        // The id comes from the list taken before the loop, the flag from the current state at the
        // same position, so a toggle must not reorder the rows. Reading the current flag makes
        // every visit a real change: row 0 flips at run 0 and flips back at run 10.
        bloc->add(ToggleScriptMasterBanEvent{row.id, !bloc->loaded()->filteredScripts().at(n % 10).isMasterBanned()});
        // repaint() paints before it returns, whereas update() would only queue the painting,
        // outside the timed run.
        view.table()->view().viewport()->repaint();
        ++n;
    }
    state.counters["rows"] = double(shown.size());
}
BENCHMARK(BM_ScriptMasterBanToggle)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must be set before the QApplication is constructed, since that is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
