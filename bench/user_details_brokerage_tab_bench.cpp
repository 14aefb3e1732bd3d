// The Brk tab of the user details dialog as the UI thread pays for it, with one exchange of N
// symbols: opening the exchange (the symbol rows arrive, the table takes them and places its
// editors on the rows in view) and one keystroke in a symbol's rate field from the key through
// the holder to the redraw, and Apply over every symbol ticked. Each reports the longest UI-thread
// stall and the resident memory.
#include "core/themes/theme_controller.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "features/user_details/presentation/desktop/user_brokerage_tab.h"
#include "ui_stall_probe.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <benchmark/benchmark.h>

using namespace brakenvale;
using brakenvale::bench::UiStallProbe;

namespace {

// The settings row, its API entry and the event that opens the exchange all carry this id, so
// change it here and not in one of them.
constexpr qint64 kBenchExchange = 7;

// Both calls finish without suspending, so the timings hold no waiting for a reply. Nothing is
// stored: after an update the next read still gives the rate of 40.
struct BenchBrokerageRepository final : UserBrokerageSettingRepository {
    QCoro::Task<Result<UserBrokerageSettingsResult>> getUserBrokerageSettings(QString, bool) override {
        UserBrokerageSettingsResult result;
        UserBrokerageSetting row;
        row.id = QStringLiteral("ex-7-TURNOVER_WISE");
        row.exchangeId = kBenchExchange;
        row.exchangeName = QStringLiteral("COMEX");
        row.turnoverWiseBrk = 40;
        row.brokerageType = QStringLiteral("Turnover Wise");
        row.apiBrokerageType = QStringLiteral("TURNOVER_WISE");
        row.sourceBrokerageType = QStringLiteral("BOTH");
        result.settings.append(row);
        UserDetailsBrokerageSettingEntry entry;
        entry.exchangeId = kBenchExchange;
        entry.brokerageType = QStringLiteral("TURNOVER_WISE");
        entry.sourceBrokerageType = QStringLiteral("BOTH");
        entry.brokeragePerCr = 40;
        result.apiEntries.append(entry);
        co_return result;
    }
    QCoro::Task<Result<UserBrokerageUpdateOutcome>> updateBrokerageSettings(UpdateBrokerageSettingsParams) override {
        co_return UserBrokerageUpdateOutcome{};
    }
};

// `window` owns the tab as its Qt parent and `tab` only points at it, so the pointer is good for
// as long as the window lives.
struct BrokerageTabBench {
    std::unique_ptr<QWidget> window;
    UserBrokerageTab* tab = nullptr;
    UiStallProbe probe;

    explicit BrokerageTabBench(int symbols) {
        auto repository = std::make_shared<BenchBrokerageRepository>();
        // The loader captures `symbols` by value because the bloc keeps it and calls it after this
        // constructor has returned.
        auto bloc = std::make_shared<UserBrokerageBloc>(
            std::make_shared<GetUserBrokerageSettings>(repository),
            std::make_shared<UpdateBrokerageSettings>(repository),
            [symbols](qint64, QString, std::function<bool()>) -> QCoro::Task<Result<QList<UserSettingsCatalogSymbol>>> {
                QList<UserSettingsCatalogSymbol> list;
                list.reserve(symbols);
                for (int i = 1; i <= symbols; ++i)
                    list.append({i, QStringLiteral("SYM%1").arg(i), QStringLiteral("SYM%1").arg(i)});
                co_return list;
            },
            BrokerageMessageFeed{});
        window = std::make_unique<QWidget>();
        window->resize(1300, 900);
        (new ThemeController(false))->attachTo(window.get());
        User user;
        user.id = QStringLiteral("10");
        user.userName = QStringLiteral("client10");
        user.type = QStringLiteral("Master");
        tab = new UserBrokerageTab(bloc, user, window.get());
        tab->resize(1250, 860);
        window->show();
        // The one row is the repository's single exchange. The benches below use the same row
        // count to tell that the tab is back on the exchange list.
        UiStallProbe::pumpUntil([this] { return tab->bloc().loaded() && tab->table()->model().rowCount() == 1; });
    }
    void openExchange() { tab->bloc().add(SelectBrokerageExchangeDetail{QStringLiteral("COMEX"), kBenchExchange}); }
    // The null check on `loaded()` must come first. Rows alone are not enough: the wait goes on
    // until at least one editor is placed. A single symbol would give the same row count as the
    // exchange list; the smallest count used here is 200.
    bool showsSymbols(int symbols) {
        return tab->bloc().loaded() && !tab->bloc().loaded()->isLoadingDetail &&
               tab->table()->model().rowCount() == symbols && tab->placedEditorCount() > 0;
    }
};

void BM_UserBrokerageTabOpenExchange(benchmark::State& state) {
    const int symbols = int(state.range(0));
    BrokerageTabBench bench(symbols);
    bench.probe.reset();
    // Read after the tab is built, so the growth covers the openings and not the window itself. It
    // can be negative when the process gives memory back.
    const double before = bench::residentMb();
    int editors = 0;
    for (auto _ : state) {
        // The probe starts before the event is added, so work done inside `add` itself counts
        // towards the stall.
        bench.probe.begin();
        bench.openExchange();
        const bool shown = UiStallProbe::pumpUntil([&] { return bench.showsSymbols(symbols); });
        bench.probe.end();
        if (!shown) {
            brakenvale::bench::failBench(state, "the symbols did not show");
            break;
        }
        // Closing the detail is left out of the time, and out of the stall too, since the probe
        // has already stopped.
        state.PauseTiming();
        // Counted while the detail is open; after the loop the tab is back on the exchange list.
        editors = bench.tab->placedEditorCount();
        bench.tab->bloc().add(CloseBrokerageExchangeDetail{});
        // The next pass has to start from the list. With the old rows still in the table,
        // `showsSymbols` could hold at once and the pass would time nothing.
        UiStallProbe::pumpUntil([&] { return bench.tab->table()->model().rowCount() == 1; });
        state.ResumeTiming();
    }
    state.counters["stall_ms"] = bench.probe.longestMs();
    state.counters["stall_cpu_ms"] = bench.probe.longestCpuMs();
    state.counters["rss_mb"] = bench::residentMb();
    state.counters["rss_growth_mb"] = bench::residentMb() - before;
    state.counters["editors"] = editors;
}
BENCHMARK(BM_UserBrokerageTabOpenExchange)->Arg(200)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_UserBrokerageTabKeystroke(benchmark::State& state) {
    const int symbols = int(state.range(0));
    BrokerageTabBench bench(symbols);
    bench.openExchange();
    UiStallProbe::pumpUntil([&] { return bench.showsSymbols(symbols); });
    QLineEdit* field = nullptr;
    // The search runs again on each turn because editors appear as the loop turns. There is no
    // break, so with several visible rate fields the last one found is used.
    UiStallProbe::pumpUntil([&] {
        const QList<QLineEdit*> fields = bench.tab->findChildren<QLineEdit*>();
        for (QLineEdit* f : fields)
            if (f->objectName().startsWith(QStringLiteral("sym_to_")) && f->isVisible())
                field = f;
        return field != nullptr;
    });
    if (!field) {
        brakenvale::bench::failBench(state, "no rate field in view");
        return;
    }
    field->setFocus();
    // The prefix `sym_to_` is 7 characters long, so a field named `sym_to_12` gives the row key
    // `12`.
    const QString key = field->objectName().mid(7);
    // Looks the row up afresh on each call, so it sees the state after an edit; -1 stands for a
    // row that is not there.
    const auto held = [&] {
        const UserBrokerageSetting* row = bench.tab->bloc().loaded()->rowById(key);
        return row ? row->turnoverWiseBrk : -1;
    };
    bench.probe.reset();
    const double before = bench::residentMb();
    int typed = 0;
    for (auto _ : state) {
        const double was = held();
        bench.probe.begin();
        // Even passes type a 5 and odd passes delete it, so the text does not grow with the number
        // of iterations and the next stroke has something to change.
        QTest::keyClick(field, typed % 2 == 1 ? Qt::Key_Backspace : Qt::Key_5);
        ++typed;
        // Waits for the held rate to differ from the one before the key, giving up after 1,000
        // turns instead of the default 100,000.
        const bool reached = UiStallProbe::pumpUntil([&] { return held() != was; }, 1000);
        // One more turn inside the span, for redraws that the change has queued.
        QCoreApplication::processEvents();
        bench.probe.end();
        if (!reached) {
            brakenvale::bench::failBench(state, "the keystroke did not reach the holder");
            break;
        }
    }
    state.counters["stall_ms"] = bench.probe.longestMs();
    state.counters["stall_cpu_ms"] = bench.probe.longestCpuMs();
    state.counters["rss_mb"] = bench::residentMb();
    state.counters["rss_growth_mb"] = bench::residentMb() - before;
    state.counters["editors"] = bench.tab->placedEditorCount();
}
BENCHMARK(BM_UserBrokerageTabKeystroke)->Arg(200)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Every symbol of the open exchange ticked, a bulk rate typed and Apply: the checks, the copy and
// the save's state from the press to the tab's redraw after the read back.
void BM_UserBrokerageTabApplyAll(benchmark::State& state) {
    const int symbols = int(state.range(0));
    BrokerageTabBench bench(symbols);
    bench.probe.reset();
    // Read before the first opening, so unlike in the keystroke bench the growth includes the
    // symbol rows and their editors.
    const double before = bench::residentMb();
    for (auto _ : state) {
        // Opening the exchange and ticking its rows is preparation and stays out of the time.
        state.PauseTiming();
        bench.openExchange();
        UiStallProbe::pumpUntil([&] { return bench.showsSymbols(symbols); });
        QStringList ids;
        for (const UserBrokerageSetting& row : bench.tab->bloc().loaded()->filteredSettings)
            ids << row.id;
        bench.tab->bloc().add(ToggleAllBrokerageRows{ids, true});
        state.ResumeTiming();
        bench.probe.begin();
        bench.tab->bloc().add(ApplyBrokerageSettings{QStringLiteral("5"), std::nullopt});
        // The fake save answers at once; the tab clears the outcome's message as it shows it.
        const bool done = UiStallProbe::pumpUntil([&] {
            // `isUpdating` alone would also be false before the save begins; the emptied selection
            // shows that it went through.
            const UserBrokerageState* now = bench.tab->bloc().loaded();
            return now && !now->isUpdating && now->selectedRowIds.isEmpty();
        });
        // The condition never holds, so exactly 20 turns run, and they count in both the time and
        // the stall.
        UiStallProbe::pumpUntil([] { return false; }, 20); // the redraws after the reply
        bench.probe.end();
        if (!done) {
            const UserBrokerageState* now = bench.tab->bloc().loaded();
            // Reads, for example, `selected 200 of 200, no error`.
            const std::string why = now ? "selected " + std::to_string(now->selectedRowIds.size()) + " of " +
                                              std::to_string(ids.size()) + ", " +
                                              now->actionError.value_or(QStringLiteral("no error")).toStdString()
                                        : std::string("not loaded");
            brakenvale::bench::failBench(state, ("the apply did not finish: " + why).c_str());
            break;
        }
        state.PauseTiming();
        bench.tab->bloc().add(ClearBrokerageActionMessage{});
        bench.tab->bloc().add(CloseBrokerageExchangeDetail{});
        UiStallProbe::pumpUntil([&] { return bench.tab->table()->model().rowCount() == 1; });
        // The timer must be running when the loop comes round, as the library stops it itself
        // after the last pass.
        state.ResumeTiming();
    }
    state.counters["stall_ms"] = bench.probe.longestMs();
    state.counters["stall_cpu_ms"] = bench.probe.longestCpuMs();
    state.counters["rss_mb"] = bench::residentMb();
    state.counters["rss_growth_mb"] = bench::residentMb() - before;
}
BENCHMARK(BM_UserBrokerageTabApplyAll)->Arg(200)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Set before the application object is built, because Qt chooses its platform plugin in that
    // constructor.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Gives 1 if any bench called `failBench`, so a script sees the failure without reading the
    // report.
    return brakenvale::bench::benchExitCode();
}
