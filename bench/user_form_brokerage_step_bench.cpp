// The brokerage step of the user wizard as the UI thread pays for it, with one exchange of N
// symbols open: opening the step (the table, its editors on the rows in view, the first-frame
// events), one keystroke in a symbol's amount field from the key through the holder to the
// redraw, and one frame of scrolling the symbol table.
#include "core/themes/theme_controller.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/user_wizard/presentation/desktop/user_form_brokerage_step_view.h"
#include "features/user_wizard/presentation/desktop/user_form_step_views.h"
#include "features/user_wizard/presentation/user_form_bloc.h"
#include "features/user_wizard/presentation/user_form_trading_handlers.h"
#include "tests/features/users/user_form_brokerage_start.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <benchmark/benchmark.h>

using namespace brakenvale;

namespace {

UserFormState brokerageBenchState(int symbols) {
    UserFormState s = test::masterOnTheBrokerageStep();
    const TradeSetting exchange = s.brokerageTradeSettings.first();
    QList<TradeSetting> rows;
    QList<BrokerageSymbolOption> options;
    TextMap turnover;
    for (int i = 1; i <= symbols; ++i) {
        TradeSetting symbol = exchange;
        symbol.id = QStringLiteral("s%1").arg(i);
        symbol.symbolId = i;
        symbol.symbol = QStringLiteral("SYM%1").arg(i);
        rows.append(symbol);
        options.append({QString::number(i), QStringLiteral("SYM%1").arg(i)});
        turnover.insert(QString::number(i), QString::number(i % 97));
    }
    s.brokerageTradeSymbolSettings.insert(exchange.exchange, rows);
    s.brokerageSymbolOptions.insert(exchange.exchange, options);
    s.symbolBrokerageData.insert(exchange.exchange, turnover);
    s.selectedBrokerageExchange = exchange.exchange;
    return s;
}

struct BrokerageStepBench {
    std::unique_ptr<UserFormBloc> bloc;
    std::unique_ptr<QWidget> window;

    explicit BrokerageStepBench(UserFormState start) {
        auto slot = std::make_shared<UserFormRestoredStateSlot>();
        slot->set(std::move(start));
        // No services: the loads the step asks for fail at once, as with no server. The
        // trading handlers are the real ones, so a keystroke goes through the holder and back.
        UserFormServices services;
        services.restoredState = slot;
        bloc = std::make_unique<UserFormBloc>(std::move(services),
                                              std::make_shared<UserFormTradingSteps>(UserFormTradingServices{}));
        window = std::make_unique<QWidget>();
        window->resize(1200, 1000);
        (new ThemeController(false))->attachTo(window.get());
        window->show();
        QCoreApplication::processEvents();
    }
    BrokerageSettingStepView* open() {
        auto* view = static_cast<BrokerageSettingStepView*>(
            createUserFormStepView(QStringLiteral("Brokerage Setting"), *bloc, window.get()));
        view->resize(1100, 900);
        view->show();
        QCoreApplication::processEvents();
        return view;
    }
    ~BrokerageStepBench() {
        window.reset();
        bloc.reset();
    }
};

void BM_BrokerageStepOpen(benchmark::State& bench) {
    BrokerageStepBench step(brokerageBenchState(int(bench.range(0))));
    int rows = 0;
    int editors = 0;
    for (auto _ : bench) {
        BrokerageSettingStepView* view = step.open();
        bench.PauseTiming();
        rows = int(view->listedRows().size());
        editors = view->placedEditorCount();
        delete view;
        QCoreApplication::processEvents();
        bench.ResumeTiming();
    }
    bench.counters["rows"] = rows;
    bench.counters["editors"] = editors;
}
BENCHMARK(BM_BrokerageStepOpen)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_BrokerageCellKeystroke(benchmark::State& bench) {
    BrokerageStepBench step(brokerageBenchState(int(bench.range(0))));
    BrokerageSettingStepView* view = step.open();
    QCoreApplication::processEvents();
    auto* field = qobject_cast<CustomInputField*>(view->cellEditor(QStringLiteral("1"), QStringLiteral("amount")));
    if (!field) {
        bench.SkipWithError("no field on the first row");
        return;
    }
    QLineEdit* edit = field->lineEdit();
    edit->setFocus();
    int typed = 0;
    const auto held = [&] {
        return step.bloc->state().symbolBrokerageData.value(QStringLiteral("COMEX")).value(QStringLiteral("1"));
    };
    for (auto _ : bench) {
        // A digit, then its removal: every keystroke is taken, reaches the holder and comes back.
        const QString before = held();
        QTest::keyClick(edit, typed % 2 == 1 ? Qt::Key_Backspace : Qt::Key_5);
        ++typed;
        for (int turn = 0; held() == before && turn < 1000; ++turn)
            QCoreApplication::processEvents();
        if (held() == before) {
            bench.SkipWithError("the keystroke did not reach the holder");
            break;
        }
        QCoreApplication::processEvents();
    }
    bench.counters["editors"] = view->placedEditorCount();
}
BENCHMARK(BM_BrokerageCellKeystroke)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// One frame of scrolling the open symbol table by three rows: the rows leaving and entering
// the view drop and make their editors, and the view repaints.
void BM_BrokerageTableScrollFrame(benchmark::State& bench) {
    BrokerageStepBench step(brokerageBenchState(int(bench.range(0))));
    BrokerageSettingStepView* view = step.open();
    QCoreApplication::processEvents();
    auto* table = view->table()->findChild<QTableView*>();
    if (!table) {
        bench.SkipWithError("no table view");
        return;
    }
    QScrollBar* bar = table->verticalScrollBar();
    const int stepSize = 3 * 52;
    for (auto _ : bench) {
        int next = bar->value() + stepSize;
        if (next > bar->maximum())
            next = 0;
        bar->setValue(next);
        QCoreApplication::processEvents();
        table->viewport()->repaint();
    }
    bench.counters["editors"] = view->placedEditorCount();
}
BENCHMARK(BM_BrokerageTableScrollFrame)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
