// The personal details step of the user wizard, as the UI thread pays for it: one keystroke in
// the name box with the wizard's largest state (nine brokerage exchanges of N symbols, a hundred
// allowed exchanges), from the key press through the state holder's edit to the step's redraw;
// and opening the leverage choice with N labels.
#include "core/themes/theme_controller.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "features/user_wizard/presentation/desktop/personal_details_step_view.h"
#include "features/user_wizard/presentation/desktop/user_form_step_views.h"
#include "features/user_wizard/presentation/user_form_bloc.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <benchmark/benchmark.h>

using namespace brakenvale;

namespace {

UserFormState stepsBenchState(int symbolsPerExchange) {
    UserFormState s;
    s.userType = QStringLiteral("Client");
    s.stepTitles = UserFormState::getStepTitles(s.userType);
    s.totalSteps = int(s.stepTitles.size());
    s.selectedServer = QStringLiteral("Alpha");
    s.selectedServerId = QStringLiteral("5");
    s.selectedMaster = QStringLiteral("11");
    s.masterOptions = {QStringLiteral("11")};
    // The map is held: its keys() is a reference into it.
    const auto defaults = UserFormState::defaultBrokerageData();
    for (const QString& exchange : defaults.keys()) {
        TextMap turnover;
        QList<BrokerageSymbolOption> options;
        for (int i = 0; i < symbolsPerExchange; ++i) {
            const QString symbol = exchange + QStringLiteral("_SYM") + QString::number(i);
            turnover.insert(symbol, QString::number(i % 97));
            options.append({QString::number(i), symbol});
        }
        s.symbolBrokerageData.insert(exchange, turnover);
        s.brokerageSymbolOptions.insert(exchange, options);
    }
    for (int i = 0; i < 100; ++i) {
        const QString id = QString::number(i + 1);
        ExchangeAllowItem item{id, QStringLiteral("EXCHANGE%1").arg(i), {{id + "g", "Group", true}}, QString()};
        s.exchangeAllowItems.append(item);
        s.selectedExchanges.insert(item.exchangeName);
    }
    return s;
}

struct StepBench {
    std::unique_ptr<UserFormBloc> bloc;
    std::unique_ptr<QWidget> window;
    PersonalDetailsStepView* view = nullptr;

    explicit StepBench(UserFormState start) {
        auto slot = std::make_shared<UserFormRestoredStateSlot>();
        slot->set(std::move(start));
        // No services: the loads a restore asks for fail at once, as with no server.
        UserFormServices services;
        services.restoredState = slot;
        bloc = std::make_unique<UserFormBloc>(std::move(services));
        UserFormStepContext context;
        context.session = {QStringLiteral("ADMIN")};
        UserFormStepContextSource::of(*bloc)->setContext(context);
        window = std::make_unique<QWidget>();
        window->resize(1100, 900);
        (new ThemeController(false))->attachTo(window.get());
        view = static_cast<PersonalDetailsStepView*>(
            createUserFormStepView(QStringLiteral("Personal Details"), *bloc, window.get()));
        view->resize(1000, 800);
        window->show();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
    }
    ~StepBench() {
        window.reset();
        bloc.reset();
    }
};

void BM_PersonalDetailsKeystroke(benchmark::State& bench) {
    StepBench step(stepsBenchState(int(bench.range(0))));
    QLineEdit* name = step.view->field(QStringLiteral("name"))->lineEdit();
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Asha"));
    int typed = 0;
    for (auto _ : bench) {
        // Every keystroke is taken: a letter after "Asha", then its removal.
        QTest::keyClick(name, typed % 2 == 1 ? Qt::Key_Backspace : Qt::Key_A);
        ++typed;
        // The holder's edit and the step's redraw run in the event turns after the key.
        QCoreApplication::processEvents();
    }
    bench.counters["nameLength"] = double(name->text().size());
}
BENCHMARK(BM_PersonalDetailsKeystroke)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_LeverageChoiceOpen(benchmark::State& bench) {
    UserFormState state = stepsBenchState(10);
    state.leverageOptions.clear();
    for (int i = 1; i <= bench.range(0); ++i)
        state.leverageOptions << QStringLiteral("1:%1").arg(i);
    StepBench step(std::move(state));
    AppDropdown* leverage = step.view->leverageChoice();
    for (auto _ : bench) {
        leverage->open();
        QCoreApplication::processEvents();
        bench.PauseTiming();
        leverage->close();
        QCoreApplication::processEvents();
        bench.ResumeTiming();
    }
}
BENCHMARK(BM_LeverageChoiceOpen)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
