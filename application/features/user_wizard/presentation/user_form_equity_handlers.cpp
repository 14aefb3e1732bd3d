// The wizard's equity step: applying the equity table and its save.
#include "features/user_wizard/presentation/user_form_brokerage_internal.h"

namespace brakenvale {

using namespace user_form;

namespace {

const QString kTradeSettingsLoadFailed = QStringLiteral("Failed to load trade settings. Please try again.");

using EqGetters = UserFormStateEquityGetters;

// An exchange row as Apply takes it: a blank amount takes the floor the row shows in its place,
// and the whole row is held to the floors. Answers the values to keep, or the row's fault.
std::variant<EquitySettingValues, QString> equityRowAsApplied(const UserFormState& state, const QString& exchange,
                                                              EquitySettingValues values) {
    if (values.intradayPerCr.trimmed().isEmpty())
        if (const auto floor = EqGetters::equityIntradayFloor(state, exchange))
            values.intradayPerCr = floor->toText();
    if (values.carryForwardPerCr.trimmed().isEmpty())
        if (const auto floor = EqGetters::equityCarryForwardFloor(state, exchange))
            values.carryForwardPerCr = floor->toText();
    if (const auto error = EqGetters::rowError(exchange, values, true, EqGetters::equityIntradayFloor(state, exchange),
                                               EqGetters::equityCarryForwardFloor(state, exchange)))
        return *error;
    return values;
}

} // namespace

void UserFormTradingSteps::onApplyEquity(const UserFormEmitter& emit, const ApplyEquitySettingsEvent& event) {
    const UserFormState state = emit.state();
    const bool onSymbols = state.selectedEquityExchange.has_value();
    if (onSymbols ? state.selectedEquitySymbols.isEmpty() : state.selectedEquityExchanges.isEmpty()) {
        emit(state.copyWith(
            [](UserFormState& n) { n.error = QStringLiteral("Please select at least one row to apply."); }));
        return;
    }
    // Only the values typed go onto the ticked rows; what was there stays otherwise.
    const auto fill = [&](EquitySettingValues into) {
        for (const QString& key : EqGetters::fieldKeys()) {
            const QString typed = EqGetters::fieldValue(event.values, key).trimmed();
            if (!typed.isEmpty())
                into = EqGetters::withField(into, key, typed);
        }
        return into;
    };
    UserFormState next = state.copy();
    if (onSymbols) {
        const QString exchange = *state.selectedEquityExchange;
        QHash<QString, QString> names;
        for (const TradeSetting& symbol : EqGetters::currentEquityTradeSymbols(state))
            names.insert(BrkUtil::symbolKey(symbol), symbol.symbol.value_or(QString()).trimmed());
        OrderedMap<QString, EquitySettingValues> symbols = state.equitySymbolData.value(exchange);
        TextSet applied = state.appliedEquitySymbols.value(exchange);
        for (const QString& key : state.selectedEquitySymbols) {
            const EquitySettingValues values = fill(symbols.value(key));
            const QString name = names.value(key).isEmpty() ? key : names.value(key);
            next.equitySymbolData.insert(exchange, symbols); // the rows filled so far, for the floors
            if (const auto error =
                    EqGetters::rowError(name, values, false, EqGetters::equitySymbolIntradayFloor(next, exchange, key),
                                        EqGetters::equitySymbolCarryForwardFloor(next, exchange, key))) {
                emit(state.copyWith([&](UserFormState& n) { n.error = *error; }));
                return;
            }
            if (!EqGetters::isEmpty(values))
                symbols.insert(key, values);
            applied.insert(key);
        }
        next.equitySymbolData.insert(exchange, symbols);
        next.appliedEquitySymbols.insert(exchange, applied);
        next.selectedEquitySymbols.clear();
        emit(next);
        return;
    }
    for (const QString& exchange : state.selectedEquityExchanges) {
        const auto row = equityRowAsApplied(state, exchange, fill(state.equityExchangeData.value(exchange)));
        if (const QString* error = std::get_if<QString>(&row)) {
            emit(state.copyWith([&](UserFormState& n) { n.error = *error; }));
            return;
        }
        next.equityExchangeData.insert(exchange, std::get<EquitySettingValues>(row));
        next.appliedEquityExchanges.insert(exchange);
    }
    next.selectedEquityExchanges.clear();
    emit(next);
}

QCoro::Task<> UserFormTradingSteps::saveEquityStep(UserFormBloc& bloc, UserFormEmitter emit) {
    const UserFormServices& services = bloc.services();
    // Which allowed exchanges trade equity is known only from the exchanges' trade settings:
    // without them every exchange would pass as applied. A press before they came reads them
    // and goes on with what came; a read that fails keeps the step and says why.
    if (emit.state().brokerageTradeSettingsPageNumber < 1) {
        co_await loadBrokerageTradeSettingsPage(bloc, emit, 1, false);
        if (!emit.isActive())
            co_return;
        if (emit.state().brokerageTradeSettingsPageNumber < 1) {
            bloc.emitError(emit, emit.state().error.value_or(kTradeSettingsLoadFailed));
            co_return;
        }
    }
    const UserFormState state = emit.state();
    const QStringList equity = UserFormBrokerageRequests::allowedEquityExchanges(state);
    const auto advance = [&] {
        emitChange(emit, [](UserFormState& n) {
            n.isSavingSection = false;
            n.selectedEquityExchange.reset();
            if (n.isEditMode && n.currentStep == n.totalSteps - 1)
                n.isSuccess = true;
            else
                n.currentStep = std::min(n.currentStep + 1, n.totalSteps - 1);
        });
    };
    if (equity.isEmpty()) {
        advance();
        co_return;
    }
    // A row the person left as it came takes the floors it shows, as Apply would: only a row
    // with values typed and not applied is refused, since what was typed is not yet taken.
    QStringList unapplied;
    UserFormState taken = state.copy();
    for (const QString& name : equity) {
        if (state.appliedEquityExchanges.contains(name))
            continue;
        const EquitySettingValues typed = state.equityExchangeData.value(name);
        const auto row = EqGetters::isEmpty(typed) ? equityRowAsApplied(state, name, typed)
                                                   : std::variant<EquitySettingValues, QString>(QString());
        if (const EquitySettingValues* values = std::get_if<EquitySettingValues>(&row)) {
            taken.equityExchangeData.insert(name, *values);
            taken.appliedEquityExchanges.insert(name);
        } else {
            unapplied.append(name);
        }
    }
    if (!unapplied.isEmpty()) {
        bloc.emitError(emit, unapplied.size() == 1
                                 ? QStringLiteral("You allowed %1 but did not apply equity settings. Please select it "
                                                  "and press Apply.")
                                       .arg(unapplied.first())
                                 : QStringLiteral("You allowed %1 but did not apply equity settings. Please select "
                                                  "them and press Apply.")
                                       .arg(unapplied.join(QStringLiteral(", "))));
        co_return;
    }
    if (taken.appliedEquityExchanges != state.appliedEquityExchanges)
        emit(taken);
    const UserFormServices::UserSectionUpdate& brokerage = state.userType == kMaster
                                                               ? services.updateUserDetailsMasterBrokerageSettings
                                                               : services.updateUserDetailsBrokerageSettings;
    if (!co_await writeSection(bloc, emit, services.saveUserCreateDraftBrokerageSettings, brokerage, false))
        co_return;
    if (!emit.isActive())
        co_return;
    if (!UserFormBrokerageRequests::equityTradeSettings(emit.state()).exchanges.isEmpty()) {
        if (!co_await writeSection(bloc, emit, services.saveUserCreateDraftTradeSettings,
                                   services.updateUserDetailsTradeSettings, false))
            co_return;
        if (!emit.isActive())
            co_return;
    }
    advance();
}

} // namespace brakenvale
