// The wizard's broker-fee step: removing and bulk-filling fees, and the saves of the client's
// broker sections.
#include "features/user_wizard/presentation/user_form_brokerage_internal.h"

#include <algorithm>

namespace brakenvale {

using namespace user_form;

// The change is made on the copy that copyWith hands over, so the state passed in stays as it was.
// A blank symbol drops the whole exchange: its own fee, its mark, and the fees and marks of its
// symbols. A named symbol drops that symbol alone and leaves the exchange's own fee and mark in
// place.
UserFormState UserFormTradingSteps::withoutBrokerFee(const UserFormState& state, const QString& exchange,
                                                     const QString& symbol) {
    return state.copyWith([&](UserFormState& n) {
        // A stored key may spell the exchange differently from the request, so keys are found by
        // the name-matching rule rather than looked up directly. Matches are gathered in a list of
        // their own, so the loops below can remove entries while they walk it.
        const auto matching = [&](const QStringList& keys) {
            QStringList out;
            for (const QString& key : keys)
                if (ExchangeNameRules::exchangeNamesMatch(key, exchange))
                    out.append(key);
            return out;
        };
        if (symbol.trimmed().isEmpty()) {
            for (const QString& key : matching(n.appliedBrokerFeeExchanges.values()))
                n.appliedBrokerFeeExchanges.remove(key);
            for (const QString& key : matching(n.brokerFeeExchangeData.keys()))
                n.brokerFeeExchangeData.remove(key);
            for (const QString& key : matching(n.brokerFeeSymbolData.keys()))
                n.brokerFeeSymbolData.remove(key);
            for (const QString& key : matching(n.appliedBrokerFeeSymbols.keys()))
                n.appliedBrokerFeeSymbols.remove(key);
            return;
        }
        for (const QString& key : matching(n.appliedBrokerFeeSymbols.keys())) {
            TextSet applied = n.appliedBrokerFeeSymbols.value(key);
            applied.remove(symbol);
            // A set that becomes empty is removed together with its key. {A, B} without A is
            // stored back as {B}, while {A} without A takes the key out.
            if (applied.isEmpty())
                n.appliedBrokerFeeSymbols.remove(key);
            else
                n.appliedBrokerFeeSymbols.insert(key, applied);
        }
        // Fees and applied marks live in separate maps, and a symbol can be marked without a fee
        // held for it, so each map is pruned by itself.
        for (const QString& key : matching(n.brokerFeeSymbolData.keys())) {
            OrderedMap<QString, ClientBrokerFeeValues> values = n.brokerFeeSymbolData.value(key);
            values.remove(symbol);
            if (values.isEmpty())
                n.brokerFeeSymbolData.remove(key);
            else
                n.brokerFeeSymbolData.insert(key, values);
        }
    });
}

// With an exchange open, the value goes to its selected symbols; with none open, it goes to the
// ticked exchanges. Changes collect in `next` and are emitted once at the end, so a refusal on the
// way leaves the fees and marks as they were.
void UserFormTradingSteps::onFillBulkBrokerFees(UserFormBloc& bloc, const UserFormEmitter& emit,
                                                const FillBulkBrokerFeeTableEvent& event) {
    const UserFormState state = emit.state();
    const QString value = event.value.trimmed();
    if (value.isEmpty() || !BrkExchanges::hasBrokerFeeTableSelection(state))
        return;
    // Any mode text other than "Lot Wise" makes this a turnover fill.
    const bool lot = event.viewMode == u"Lot Wise";
    // An entered fee is a number of 0 or more.
    const auto feesValid = [](const ClientBrokerFeeValues& values) {
        // Both fees are checked and a blank one is skipped, so a row with "0" and "" passes. "-1"
        // fails, as does text that does not parse as a number.
        for (const QString& text : {values.brokeragePct, values.brokerLotWise}) {
            if (text.trimmed().isEmpty())
                continue;
            const std::optional<BrokerageNumber> number = BrokerageNumber::parse(text);
            if (!number || number->asDouble() < 0)
                return false;
        }
        return true;
    };
    // Works on its own copy of the fees. Filling lot-wise with "5" sets brokerLotWise to "5" and
    // empties masterLotWise, while the two turnover fields keep what they held; a turnover fill
    // does the reverse.
    const auto filled = [&](ClientBrokerFeeValues values) {
        if (lot) {
            values.brokerLotWise = value;
            values.masterLotWise.clear();
        } else {
            values.brokeragePct = value;
            values.masterBrokeragePct.clear();
        }
        return values;
    };
    const QString open = state.selectedBrokerFeeExchange.value_or(QString()).trimmed();
    UserFormState next = state.copy();
    if (!open.isEmpty()) {
        OrderedMap<QString, ClientBrokerFeeValues> symbols = state.brokerFeeSymbolData.value(open);
        bool any = false;
        // Selected symbols that do not show the chosen mode are passed over. `any` remembers
        // whether at least one was filled, since a fill that reaches none ends in an error instead
        // of marking symbols.
        for (const QString& symbol : state.selectedBrokerFeeSymbols) {
            const bool shows = lot ? BrkExchanges::brokerFeeShowsLotForSymbol(state, open, symbol)
                                   : BrkExchanges::brokerFeeShowsTurnoverForSymbol(state, open, symbol);
            if (!shows)
                continue;
            any = true;
            symbols.insert(symbol, filled(symbols.value(symbol)));
        }
        if (!any) {
            bloc.emitError(emit, lot ? QStringLiteral("No lot-wise symbols in the current selection.")
                                     : QStringLiteral("No turnover-wise symbols in the current selection."));
            return;
        }
        TextSet applied = state.appliedBrokerFeeSymbols.value(open);
        // The check runs after the fill and reads both fees of a symbol, so a negative fee held
        // under the other mode also stops it. The mark goes to each selected symbol, including
        // those passed over above.
        for (const QString& symbol : state.selectedBrokerFeeSymbols) {
            if (!feesValid(symbols.value(symbol))) {
                bloc.emitError(emit, kBrkFillAll);
                return;
            }
            applied.insert(symbol);
        }
        next.brokerFeeSymbolData.insert(open, symbols);
        next.appliedBrokerFeeSymbols.insert(open, applied);
        // Marks on single symbols replace the mark on the exchange as a whole, so that one is
        // taken away under any spelling that matches.
        for (const QString& key : state.appliedBrokerFeeExchanges.values())
            if (ExchangeNameRules::exchangeNamesMatch(key, open))
                next.appliedBrokerFeeExchanges.remove(key);
        emit(next);
        return;
    }
    const QStringList offered = BrkExchanges::brokerFeeExchanges(state);
    QStringList ticked;
    for (const QString& exchange : offered)
        if (BrkExchanges::isBrokerFeeExchangeSelected(state, exchange))
            ticked.append(exchange);
    bool any = false;
    for (const QString& exchange : ticked) {
        const bool applies = lot ? BrkExchanges::hasAppliedLotBrokerageForExchange(state, exchange)
                                 : BrkExchanges::hasAppliedTurnoverBrokerageForExchange(state, exchange);
        if (!applies)
            continue;
        any = true;
        // The old fees are read from `state` and the filled ones written to `next`, so nothing
        // shows before the checks below have passed.
        next.brokerFeeExchangeData.insert(exchange, filled(state.brokerFeeExchangeData.value(exchange)));
    }
    if (!any) {
        bloc.emitError(emit, lot ? QStringLiteral("No lot-wise exchanges in the current selection.")
                                 : QStringLiteral("No turnover-wise exchanges in the current selection."));
        return;
    }
    for (const QString& exchange : ticked) {
        if (!feesValid(next.brokerFeeExchangeData.value(exchange))) {
            bloc.emitError(emit, kBrkFillAll);
            return;
        }
    }
    // The reverse of the symbol case: a fee on the whole exchange takes over, and the fees and
    // marks of its single symbols are dropped.
    for (const QString& exchange : ticked) {
        next.appliedBrokerFeeExchanges.insert(exchange);
        next.brokerFeeSymbolData.remove(exchange);
        next.appliedBrokerFeeSymbols.remove(exchange);
    }
    emit(next);
}

// True means the caller may go on: the user is not a client, there is nothing to write, or
// writeSection answered true. False follows an error shown here or comes from writeSection.
QCoro::Task<bool> UserFormTradingSteps::saveClientBrokerSections(UserFormBloc& bloc, UserFormEmitter emit) {
    const UserFormState state = emit.state();
    if (!isClientKind(state.userType))
        co_return true;
    // Nothing provided: the review names the section as missing.
    bool hasBroker = false;
    // A broker counts only as a whole number of 1 or more: "12" does, while "", "abc" and "0" do
    // not.
    if (state.appliedBrokerFeeExchanges.isEmpty() &&
        (state.brokerUserId.trimmed().toLongLong(&hasBroker) < 1 || !hasBroker))
        co_return true;
    if (const std::optional<QString> problem = UserFormBrokerageRequests::brokerFeesError(state)) {
        bloc.emitError(emit, *problem);
        co_return false;
    }
    co_return co_await writeSection(bloc, emit, bloc.services().saveUserCreateDraftClientBrokerFees,
                                    bloc.services().updateUserDetailsClientBrokerFees, false);
}

QCoro::Task<> UserFormTradingSteps::saveBrokerFeesStep(UserFormBloc& bloc, UserFormEmitter emit) {
    const UserFormState state = emit.state();
    // Neither a fee applied nor a broker chosen: nothing to write, as on the other path, and the
    // step is done (a client without a broker is saved as it is).
    bool feesApplied = !state.appliedBrokerFeeExchanges.isEmpty();
    // Marks on single symbols count as applied fees too, but a key that holds an empty set does
    // not.
    for (const QString& exchange : state.appliedBrokerFeeSymbols.keys())
        feesApplied = feesApplied || !state.appliedBrokerFeeSymbols.value(exchange).isEmpty();
    bool hasBroker = false;
    if (!feesApplied && (state.brokerUserId.trimmed().toLongLong(&hasBroker) < 1 || !hasBroker)) {
        // The form may close during the wait, so the emitter is asked again before the step moves.
        if (!co_await finishEditWithHeldSections(bloc, emit) || !emit.isActive())
            co_return;
        emitChange(emit, [](UserFormState& n) {
            // Steps count from 0. With 6 steps, step 3 moves to 4; step 5 is the last, where edit
            // mode reports success and creation stays at 5.
            if (n.isEditMode && n.currentStep == n.totalSteps - 1)
                n.isSuccess = true;
            else
                n.currentStep = std::min(n.currentStep + 1, n.totalSteps - 1);
        });
        co_return;
    }
    if (const std::optional<QString> problem = UserFormBrokerageRequests::brokerFeesError(state)) {
        bloc.emitError(emit, *problem);
        co_return;
    }
    co_await writeSection(bloc, emit, bloc.services().saveUserCreateDraftClientBrokerFees,
                          bloc.services().updateUserDetailsClientBrokerFees, true);
}

} // namespace brakenvale
