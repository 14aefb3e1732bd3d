// The user wizard's state at its largest: nine brokerage exchanges of N symbols each and a
// hundred allowed exchanges. What one edit costs (the copy, the comparison that decides
// whether the state is emitted), and what encoding the state for the offline record costs the
// worker and the UI thread.
#include "features/user_wizard/data/create_user_draft_offline_codec.h"
#include "features/users/domain/brokerage_apply_rules.h"
#include "features/users/domain/brokerage_floor_rules.h"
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

// The form map of the offline record and its stored bytes: the worker's share of a write.
void BM_UserFormOfflineEncode(benchmark::State& bench) {
    const UserFormState state = largeUserFormState(int(bench.range(0)));
    for (auto _ : bench) {
        const QByteArray bytes = QCborValue(CreateUserDraftOfflineCodec::encode(state)).toCbor();
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCHMARK(BM_UserFormOfflineEncode)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// What a write of the offline record leaves on the UI thread: the plain copy handed to the
// worker, then the envelope around the encoded map and its bytes as the box appends them.
void BM_UserFormOfflineWriteUiThread(benchmark::State& bench) {
    const UserFormState state = largeUserFormState(int(bench.range(0)));
    const QCborMap form = CreateUserDraftOfflineCodec::encode(state);
    const CreateUserDraftOfflineOwner owner{QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("live")};
    const QDateTime savedAt = QDateTime::currentDateTime();
    for (auto _ : bench) {
        const UserFormState input = CreateUserDraftOfflineCodec::offlineInput(state);
        benchmark::DoNotOptimize(input.name.size());
        const QCborMap envelope = CreateUserDraftOfflineEnvelope::encode(std::nullopt, form, false, savedAt,
                                                                         QStringLiteral("Create Master"), owner);
        const QByteArray bytes = QCborValue(envelope).toCbor();
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCHMARK(BM_UserFormOfflineWriteUiThread)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// A wizard on MCX's symbol detail with N loaded symbols, all ticked and typed, under a parent
// with floors on the exchange and on every tenth symbol.
UserFormState tickedSymbolsState(const QString& userType, int symbols) {
    UserFormState s = largeUserFormState(0);
    s.userType = userType;
    const QString exchange = QStringLiteral("MCX");
    s.confirmedAllowedExchanges = {{QStringLiteral("2"), exchange, {{"g", "Group", true}}, QString()}};
    TradeSetting setting;
    setting.exchangeId = 2;
    setting.exchange = exchange;
    setting.brokerageType = QStringLiteral("BOTH");
    setting.brokerageTurnover = QStringLiteral("10");
    setting.brokerageLot = QStringLiteral("1");
    s.brokerageTradeSettings = {setting};
    UserDetailsBrokerageSettingConstraint parent;
    parent.exchangeId = 2;
    parent.brokerageType = QStringLiteral("BOTH");
    parent.brokeragePerCr = 20;
    parent.brokeragePerLot = 2;
    QList<TradeSetting> loaded;
    TextMap turnover;
    TextMap lot;
    for (int i = 0; i < symbols; ++i) {
        TradeSetting symbol;
        symbol.symbolId = 1000 + i;
        symbol.symbol = QStringLiteral("SYM%1").arg(i);
        symbol.brokerageType = QStringLiteral("BOTH");
        loaded.append(symbol);
        const QString key = QString::number(1000 + i);
        s.selectedBrokerageSymbols.insert(key);
        turnover.insert(key, QStringLiteral("50"));
        lot.insert(key, QStringLiteral("5"));
        if (i % 10 == 0)
            parent.symbolsById.insert(1000 + i, {1000 + i, QStringLiteral("BOTH"), 30, 3, {}, {}});
    }
    s.parentBrokerageSettingsByExchangeId.insert(QStringLiteral("2"), parent);
    s.brokerageTradeSymbolSettings.insert(exchange, loaded);
    s.symbolBrokerageData.insert(exchange, turnover);
    s.symbolLotBrokerageData.insert(exchange, lot);
    s.selectedBrokerageExchange = exchange;
    s.brokerageViewMode = QStringLiteral("Both");
    s.brokerageData.insert(exchange,
                           BrokerageData{exchange, QStringLiteral("Both"), QStringLiteral("25"), QStringLiteral("3")});
    return s;
}

// "Apply" on the ticked symbols: their amounts checked against the floors, then applied under
// the view mode with the symbols as targets.
void applyTickedSymbols(benchmark::State& bench, const QString& userType) {
    const UserFormState state = tickedSymbolsState(userType, int(bench.range(0)));
    const QString exchange = QStringLiteral("MCX");
    const QStringList keys = state.selectedBrokerageSymbols.values();
    const TextSetMap targets{{exchange, state.selectedBrokerageSymbols}};
    for (auto _ : bench) {
        BrokerageTouchedSet touched;
        const auto error = BrokerageFloorRules::brokerageBelowMinErrorForSymbolIds(state, exchange, keys);
        const UserFormState next = BrokerageApplyRules::withAppliedBrokerageForMode(state, touched, {exchange},
                                                                                    state.brokerageViewMode, targets);
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(next.appliedBrokerageSymbols.size());
    }
}

void BM_BrokerageApplyTickedSymbolsMaster(benchmark::State& bench) {
    applyTickedSymbols(bench, QStringLiteral("Master"));
}
BENCHMARK(BM_BrokerageApplyTickedSymbolsMaster)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_BrokerageApplyTickedSymbolsClient(benchmark::State& bench) {
    applyTickedSymbols(bench, QStringLiteral("Client"));
}
BENCHMARK(BM_BrokerageApplyTickedSymbolsClient)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
