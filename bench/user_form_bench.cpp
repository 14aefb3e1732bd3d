// The user wizard's state at its largest: nine brokerage exchanges of N symbols each and a
// hundred allowed exchanges. What one edit costs (the copy, the comparison that decides
// whether the state is emitted), and what encoding the state for the offline record costs.
#include "features/users/data/create_user_draft_offline_codec.h"
#include "features/users/domain/user_form_state.h"

#include <benchmark/benchmark.h>

using namespace brakenvale;

namespace {

UserFormState largeUserFormState(int symbolsPerExchange) {
    UserFormState s;
    s.userType = QStringLiteral("Master");
    s.stepTitles = UserFormState::getStepTitles(s.userType);
    s.totalSteps = int(s.stepTitles.size());
    const QStringList exchanges = UserFormState::defaultBrokerageData().keys();
    for (const QString& exchange : exchanges) {
        TextMap turnover;
        TextMap lot;
        QList<BrokerageSymbolOption> options;
        TextSet applied;
        for (int i = 0; i < symbolsPerExchange; ++i) {
            const QString symbol = exchange + QStringLiteral("_SYM") + QString::number(i);
            turnover.insert(symbol, QString::number(i % 97));
            lot.insert(symbol, QString::number(i % 13));
            options.append({QString::number(i), symbol});
            if (i % 3 == 0)
                applied.insert(symbol);
        }
        s.symbolBrokerageData.insert(exchange, turnover);
        s.symbolLotBrokerageData.insert(exchange, lot);
        s.brokerageSymbolOptions.insert(exchange, options);
        s.appliedBrokerageSymbols.insert(exchange, applied);
        s.selectedBrokerageExchanges.insert(exchange);
    }
    for (int i = 0; i < 100; ++i) {
        const QString id = QString::number(i + 1);
        ExchangeAllowItem item{id, QStringLiteral("EXCHANGE%1").arg(i), {{id + "g", "Group", true}}, QString()};
        s.exchangeAllowItems.append(item);
        s.confirmedAllowedExchanges.append(item);
        s.selectedExchanges.insert(item.exchangeName);
        s.exchangeGroups.insert(item.exchangeName, {QStringLiteral("Group")});
    }
    return s;
}

// A typed field: copy with the new text, compare with the shown state.
void BM_UserFormTextFieldEdit(benchmark::State& bench) {
    UserFormState current = largeUserFormState(int(bench.range(0)));
    int keystroke = 0;
    for (auto _ : bench) {
        UserFormState next = current.copyWith([&](UserFormState& s) { s.remark = QString::number(++keystroke); });
        const bool emit = !(next == current);
        benchmark::DoNotOptimize(emit);
        current = std::move(next);
    }
}
BENCHMARK(BM_UserFormTextFieldEdit)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

// One symbol's brokerage amount: the edited exchange's symbol map is copied, the rest shared.
void BM_UserFormSymbolBrokerageEdit(benchmark::State& bench) {
    UserFormState current = largeUserFormState(int(bench.range(0)));
    const QString exchange = QStringLiteral("MCX");
    const QString symbol = QStringLiteral("MCX_SYM7");
    int keystroke = 0;
    for (auto _ : bench) {
        UserFormState next = current.copyWith([&](UserFormState& s) {
            TextMap symbols = s.symbolBrokerageData.value(exchange);
            symbols.insert(symbol, QString::number(++keystroke));
            s.symbolBrokerageData.insert(exchange, symbols);
        });
        const bool emit = !(next == current);
        benchmark::DoNotOptimize(emit);
        current = std::move(next);
    }
}
BENCHMARK(BM_UserFormSymbolBrokerageEdit)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The form map of the offline record and its stored bytes.
void BM_UserFormOfflineEncode(benchmark::State& bench) {
    const UserFormState state = largeUserFormState(int(bench.range(0)));
    for (auto _ : bench) {
        const QByteArray bytes = QCborValue(CreateUserDraftOfflineCodec::encode(state)).toCbor();
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCHMARK(BM_UserFormOfflineEncode)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
