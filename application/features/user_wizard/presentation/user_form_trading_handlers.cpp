/*
 * Receives every event of the wizard's trading steps and turns it into a new state: exchanges,
 * trade limits, exchange settings, brokerage, equity, spread files and broker fees. One coroutine
 * picks the branch by the event's type; small edits are made in place, while larger ones and those
 * that load data go to other methods of the class. Ticking, typing and applying are separate:
 * ticks and texts live in their own sets and maps, and a row counts as applied only once its key
 * joins an applied set. Branches that wait for data emit their own change first, so the selection
 * is in the state before the load begins. Two members remember, beyond the state, that brokerage
 * ticks were used and which exchanges were touched.
 */
#include "features/user_wizard/presentation/user_form_trading_handlers.h"

#include "features/user_wizard/presentation/user_form_bloc_internal.h"
#include "features/users/domain/brokerage_apply_rules.h"
#include "features/users/domain/brokerage_floor_rules.h"
#include "features/users/domain/brokerage_rules.h"
#include "features/users/domain/brokerage_view_modes.h"
#include "features/users/domain/exchange_settings_rules.h"
#include "features/users/domain/user_form_equity_getters.h"
#include "features/users/domain/user_form_exchange_getters.h"

namespace brakenvale {

using namespace user_form;

namespace {

using TsGetters = UserFormStateExchangeGetters;

// An unticked row loses its applied brokerage: a client's in the mode it was applied in, a
// master's whole; unticking every row of a master only takes them off the applied list.
UserFormState withoutAppliedBrokerageOf(const UserFormState& state, const QStringList& exchanges, bool oneRow) {
    // Each removal works on the result of the one before, so a list of exchanges is handled in one
    // pass and the caller emits once.
    UserFormState out = state;
    if (!UserFormStateBrokerageGetters::isClientBrokerageFlow(out)) {
        for (const QString& exchange : exchanges) {
            if (oneRow) {
                // A single row is removed under the view mode currently shown, whereas the client
                // branch below looks up the mode for each exchange.
                out = BrokerageApplyRules::removeAppliedBrokerageForExchange(out, exchange, out.brokerageViewMode);
                continue;
            }
            // Names are compared through the matching rules and not as equal strings, so every
            // applied spelling that matches the exchange goes.
            for (const QString& name : out.appliedBrokerageExchanges.values())
                if (ExchangeNameRules::exchangeNamesMatch(name, exchange))
                    out.appliedBrokerageExchanges.remove(name);
        }
        return out;
    }
    for (const QString& exchange : exchanges) {
        // The mode is looked up afresh in the updated state for each exchange. An exchange with no
        // applied mode has nothing to remove and is passed over.
        const std::optional<QString> mode =
            UserFormStateBrokerageGetters::appliedBrokerageViewModeForExchange(out, exchange);
        if (mode)
            out = BrokerageApplyRules::removeAppliedBrokerageForExchange(out, exchange, *mode);
    }
    return out;
}

// Symbol trade settings are held under a name matching the exchange.
bool symbolsHeldFor(const UserFormState& state, const QString& exchange) {
    // The keys are walked because a direct lookup would miss a name that matches but is spelled
    // differently. The equity and broker fee branches use the answer to avoid loading symbols they
    // already hold.
    for (const QString& key : state.brokerageTradeSymbolSettings.keys())
        if (ExchangeNameRules::exchangeNamesMatch(key, exchange))
            return true;
    return false;
}

// A row's tick: `key` joins the ticked keys or leaves them.
void setTicked(TextSet& ticked, const QString& key, bool on) {
    if (on)
        ticked.insert(key);
    else
        ticked.remove(key);
}

// The header's tick: every one of `keys` ticked, or none.
template <class Keys>
void setAllTicked(TextSet& ticked, const Keys& keys, bool on) {
    // Clearing first also drops ticks of rows that are no longer among the keys. For that reason
    // `keys` must not be the ticked set itself, which would be empty by the time it is read.
    ticked.clear();
    if (on)
        for (const QString& key : keys)
            ticked.insert(key);
}

} // namespace

UserFormTradingSteps::UserFormTradingSteps(UserFormTradingServices services) : m_services(std::move(services)) {}

// ---- routing -----------------------------------------------------------------------------

QCoro::Task<> UserFormTradingSteps::handle(UserFormBloc& bloc, UserFormEvent event, UserFormEmitter emit) {
    // The event is taken by value, so it lives in the coroutine's frame and the pointers from
    // get_if stay valid across each co_await. The bloc is only referenced and must outlive the
    // task. Each `e` further down hides the earlier ones, which are null whenever a later branch
    // is reached.
    if (auto* e = std::get_if<LoadExchangeAllowDataEvent>(&event)) {
        co_await loadExchangeAllow(bloc, emit, e->force);
    } else if (std::holds_alternative<LoadExchangeSettingOptionsEvent>(event)) {
        co_await loadExchangeSettingOptions(bloc, emit);
    } else if (std::holds_alternative<RestoreAllowedExchangesEvent>(event)) {
        onRestoreAllowedExchanges(emit);
    } else if (auto* e = std::get_if<ToggleAllExchangesEvent>(&event)) {
        onToggleAllExchanges(emit, e->selected);
    } else if (auto* e = std::get_if<UpdateExchangeSelectionEvent>(&event)) {
        onUpdateExchangeSelection(emit, *e);
    } else if (auto* e = std::get_if<UpdateExchangeGroupEvent>(&event)) {
        onUpdateExchangeGroup(emit, *e);
    } else if (auto* e = std::get_if<UpdateTradeLimitEvent>(&event)) {
        // The id is trimmed here just as in the branch that ticks all limits, so a single untick
        // finds the entry which that branch inserted.
        emitChange(emit,
                   [&](UserFormState& n) { setTicked(n.selectedTradeLimits, e->exchange.trimmed(), e->selected); });
    } else if (auto* e = std::get_if<ToggleAllTradeLimitsEvent>(&event)) {
        emitChange(emit, [&](UserFormState& n) {
            n.selectedTradeLimits.clear();
            // The set is already empty at this point, so unticking all needs nothing more.
            if (!e->selected)
                return;
            for (const ExchangeAllowItem& item : TsGetters::nonBinaryAllowedExchangeItems(n))
                n.selectedTradeLimits.insert(item.exchangeId.trimmed());
        });
    } else if (std::holds_alternative<ApplyDefaultExchangeSettingsEvent>(event)) {
        const UserFormState s = emit.state();
        if (s.userType == kMaster) {
            // Defaults are worked out only for a master, and the flag keeps an unchanged table
            // from causing an emission.
            bool changed = false;
            const TextMapMap table = ExchangeSettingDefaults::applyForAllowedExchanges(
                TsGetters::nonBinaryAllowedExchangeNames(s), s.exchangeSettingTableData, &changed);
            if (changed)
                emit(s.copyWith([&](UserFormState& n) { n.exchangeSettingTableData = table; }));
        }
    } else if (auto* e = std::get_if<UpdateExchangeTableSettingEvent>(&event)) {
        emitChange(emit, [&](UserFormState& n) {
            // The row is read, changed and put back, so its other columns survive; an exchange
            // without a row starts from an empty one.
            TextMap row = n.exchangeSettingTableData.value(e->exchange);
            row.insert(e->columnKey, e->value);
            n.exchangeSettingTableData.insert(e->exchange, row);
        });
    } else if (auto* e = std::get_if<ToggleExchangeSettingRowEvent>(&event)) {
        emitChange(emit, [&](UserFormState& n) { setTicked(n.selectedExchangeSettingRows, e->exchange, e->selected); });
    } else if (auto* e = std::get_if<ToggleAllExchangeSettingRowsEvent>(&event)) {
        emitChange(emit, [&](UserFormState& n) {
            // The names come from the state being edited, so only the rows visible in it are
            // ticked.
            setAllTicked(n.selectedExchangeSettingRows, ParentExchangeSettingsUtil::visibleExchangeSettingNames(n),
                         e->selected);
        });
    } else if (auto* e = std::get_if<BulkApplyExchangeTableSettingsEvent>(&event)) {
        onBulkApplyExchangeSettings(emit, *e);
    } else if (std::holds_alternative<PrepareBrokerageStepEvent>(event)) {
        co_await prepareBrokerageStep(bloc, emit);
    } else if (std::holds_alternative<LoadBrokerageTradeDefaultsEvent>(event) ||
               std::holds_alternative<PrepareEquityStepEvent>(event)) {
        // Both events start again at page 1. The last argument is true only where a further page
        // is asked for.
        co_await loadBrokerageTradeSettingsPage(bloc, emit, 1, false);
    } else if (std::holds_alternative<PrepareBrokerFeeStepEvent>(event)) {
        // The offered exchanges come from the trade settings; a symbol list left open closes.
        emit(emit.state().copy(UserFormClear::selectedBrokerFeeExchange));
        // Read after the emission above. The load is skipped when settings are already held or a
        // load is under way, so returning to the step does not repeat it.
        const UserFormState s = emit.state();
        if (s.brokerageTradeSettings.isEmpty() && !s.isLoadingBrokerageTradeSettings)
            co_await loadBrokerageTradeSettingsPage(bloc, emit, 1, false);
    } else if (std::holds_alternative<LoadMoreBrokerageTradeSettingsEvent>(event)) {
        const UserFormState s = emit.state();
        // A further page is requested only when one exists and neither kind of load is running,
        // since scrolling can send this event several times. With page 2 held, the request is for
        // page 3.
        if (s.brokerageTradeSettingsHasNextPage && !s.isLoadingBrokerageTradeSettings &&
            !s.isLoadingMoreBrokerageTradeSettings)
            co_await loadBrokerageTradeSettingsPage(bloc, emit, s.brokerageTradeSettingsPageNumber + 1, true);
    } else if (auto* e = std::get_if<UpdateBrokerageViewModeEvent>(&event)) {
        emit.update([&](const UserFormState& s) { return withBrokerageViewMode(s, e->viewMode); });
    } else if (auto* e = std::get_if<SelectBrokerageExchangeEvent>(&event)) {
        // Symbol ticks belong to the exchange that was open, so they are cleared together with the
        // change of exchange. This is emitted before the load, which runs here even if symbols are
        // already held.
        emitChange(emit, [&](UserFormState& n) {
            n.selectedBrokerageExchange = e->exchange;
            n.selectedBrokerageSymbols.clear();
        });
        co_await loadBrokerageSymbols(bloc, emit, e->exchange);
    } else if (auto* e = std::get_if<LoadBrokerageSymbolsEvent>(&event)) {
        co_await loadBrokerageSymbols(bloc, emit, e->exchange);
    } else if (std::holds_alternative<CloseBrokerageExchangeDetailEvent>(event)) {
        // Back on the exchange table no symbol stays ticked.
        UserFormState closed = emit.state().copy(UserFormClear::selectedBrokerageExchange);
        closed.selectedBrokerageSymbols.clear();
        emit(closed);
    } else if (auto* e = std::get_if<UpdateBrokerageEvent>(&event)) {
        // Set on ticking and on unticking alike, because either one is a choice made in the table.
        m_brokerageTicked = true;
        emitChange(emit, [&](UserFormState& n) { setTicked(n.selectedBrokerageExchanges, e->exchange, e->selected); });
        if (!e->selected) {
            // Only an untick marks the exchange as touched and takes its applied brokerage away; a
            // tick by itself applies nothing. The untick is emitted first, then the removal works
            // on the state that already has it.
            m_touched.mark(e->exchange);
            emit.update([&](const UserFormState& s) { return withoutAppliedBrokerageOf(s, {e->exchange}, true); });
        }
    } else if (auto* e = std::get_if<ToggleAllBrokerageExchangesEvent>(&event)) {
        m_brokerageTicked = true;
        emitChange(emit,
                   [&](UserFormState& n) { setAllTicked(n.selectedBrokerageExchanges, e->exchanges, e->selected); });
        if (!e->selected) {
            m_touched.markAll(e->exchanges);
            // The last argument is false here, so outside the client flow the exchanges merely
            // leave the applied list.
            emit.update([&](const UserFormState& s) { return withoutAppliedBrokerageOf(s, e->exchanges, false); });
        }
    } else if (auto* e = std::get_if<UpdateSymbolBrokerageEvent>(&event)) {
        emitChange(emit, [&](UserFormState& n) { setTicked(n.selectedBrokerageSymbols, e->symbol, e->selected); });
    } else if (auto* e = std::get_if<ToggleAllBrokerageSymbolsEvent>(&event)) {
        emitChange(emit, [&](UserFormState& n) {
            n.selectedBrokerageSymbols.clear();
            // Symbols are ticked by the key that symbolKey builds, taken from the trade symbols
            // current in the state being edited.
            if (e->selected)
                for (const TradeSetting& symbol : UserFormStateBrokerageGetters::currentBrokerageTradeSymbols(n))
                    n.selectedBrokerageSymbols.insert(BrokerageTradeSettingsUtil::symbolKey(symbol));
        });
    } else if (auto* e = std::get_if<UpdateExchangeBrokerageValueEvent>(&event)) {
        emitChange(emit, [&](UserFormState& n) {
            BrokerageData row = n.brokerageData.value(e->exchange);
            // A row read for an exchange not seen before has no name yet, so it is set on each
            // edit.
            row.exchange = e->exchange;
            // Only "lot" selects the per-lot amount; whatever else the event carries is stored as
            // the turnover amount. The symbol branch below follows the same rule.
            if (e->valueKind == u"lot")
                row.symbolWiseBrk = e->text;
            else
                row.turnoverWise = e->text;
            n.brokerageData.insert(e->exchange, row);
        });
    } else if (auto* e = std::get_if<UpdateSymbolBrokerageValueEvent>(&event)) {
        emitChange(emit, [&](UserFormState& n) {
            // The reference points into the state being edited, so the insert at the end lands in
            // the chosen map. Binding a copy here would lose the text.
            TextMapMap& target = e->valueKind == u"lot" ? n.symbolLotBrokerageData : n.symbolBrokerageData;
            TextMap values = target.value(e->exchange);
            values.insert(e->symbol, e->text);
            target.insert(e->exchange, values);
        });
    } else if (auto* e = std::get_if<ApplyBrokerageTableEvent>(&event)) {
        onApplyBrokerageTable(emit, *e);
    } else if (auto* e = std::get_if<ToggleBrokerageStatusEvent>(&event)) {
        onToggleBrokerageStatus(emit, *e);
    } else if (std::holds_alternative<ApplyBrokerageInputEvent>(event) ||
               std::holds_alternative<FillBulkBrokerageTableEvent>(event)) {
        // Unset amounts of the ticked exchanges become "0", as an apply would leave them.
        const UserFormState s = emit.state();
        // The touched exchanges are passed along with the ticked ones, and the result is emitted
        // only if it differs from the state read above.
        const UserFormState next =
            BrokerageApplyRules::applyZeroDefaultForUnsetSelection(s, m_touched, s.selectedBrokerageExchanges.values());
        if (!(next == s))
            emit(next);
    } else if (std::holds_alternative<SaveBrokerageSettingsSectionEvent>(event)) {
        // Without a parent profile there are no constraints to load, and the event does nothing.
        if (bloc.parentProfileUserId(emit.state())) {
            const std::optional<QString> refused = co_await bloc.ensureParentConstraintsLoaded(emit);
            // The emitter may have become inactive during the wait, so this is checked before an
            // error is sent.
            if (emit.isActive() && refused)
                bloc.emitError(emit, *refused);
        }
    } else if (auto* e = std::get_if<SelectEquityExchangeEvent>(&event)) {
        emitChange(emit, [&](UserFormState& n) {
            n.selectedEquityExchange = e->exchange;
            n.selectedEquitySymbols.clear();
        });
        // Checked after the selection has been emitted, so the exchange opens at once and only its
        // symbols may have to be waited for.
        if (!symbolsHeldFor(emit.state(), e->exchange))
            co_await loadBrokerageSymbols(bloc, emit, e->exchange);
    } else if (std::holds_alternative<CloseEquityExchangeDetailEvent>(event)) {
        UserFormState closed = emit.state().copy(UserFormClear::selectedEquityExchange);
        closed.selectedEquitySymbols.clear();
        emit(closed);
    } else if (auto* e = std::get_if<UpdateEquityExchangeValueEvent>(&event)) {
        emitChange(emit, [&](UserFormState& n) {
            n.equityExchangeData.insert(e->exchange, UserFormStateEquityGetters::withField(
                                                         n.equityExchangeData.value(e->exchange), e->field, e->text));
        });
    } else if (auto* e = std::get_if<UpdateEquitySymbolValueEvent>(&event)) {
        // A symbol whose four values are all empty again has no entry.
        emitChange(emit, [&](UserFormState& n) {
            OrderedMap<QString, EquitySettingValues> symbols = n.equitySymbolData.value(e->exchange);
            // A symbol without an entry starts from empty values, and the edit changes the one
            // field named by the event.
            const EquitySettingValues values =
                UserFormStateEquityGetters::withField(symbols.value(e->symbol), e->field, e->text);
            if (UserFormStateEquityGetters::isEmpty(values))
                symbols.remove(e->symbol);
            else
                symbols.insert(e->symbol, values);
            // The exchange's map is written back even when its last symbol was just removed, so an
            // empty map can remain under its name.
            n.equitySymbolData.insert(e->exchange, symbols);
        });
    } else if (auto* e = std::get_if<ToggleAllEquityRowsEvent>(&event)) {
        emitChange(emit, [&](UserFormState& n) {
            // The same event serves both tables: with an equity exchange open the keys are its
            // symbols, otherwise they are exchanges.
            setAllTicked(n.selectedEquityExchange ? n.selectedEquitySymbols : n.selectedEquityExchanges, e->keys,
                         e->selected);
        });
    } else if (auto* e = std::get_if<ToggleEquityExchangeSelectionEvent>(&event)) {
        emitChange(emit, [&](UserFormState& n) { setTicked(n.selectedEquityExchanges, e->exchange, e->selected); });
    } else if (auto* e = std::get_if<ToggleEquitySymbolSelectionEvent>(&event)) {
        emitChange(emit, [&](UserFormState& n) { setTicked(n.selectedEquitySymbols, e->symbol, e->selected); });
    } else if (auto* e = std::get_if<ApplyEquitySettingsEvent>(&event)) {
        onApplyEquity(emit, *e);
    } else if (auto* e = std::get_if<RemoveAppliedEquityEvent>(&event)) {
        emitChange(emit, [&](UserFormState& n) {
            // Without a symbol the exchange alone leaves the applied set; its applied symbols stay
            // listed. With one, only that symbol goes. The typed values are kept in both cases.
            if (!e->symbol) {
                n.appliedEquityExchanges.remove(e->exchange);
                return;
            }
            TextSet symbols = n.appliedEquitySymbols.value(e->exchange);
            symbols.remove(*e->symbol);
            n.appliedEquitySymbols.insert(e->exchange, symbols);
        });
    } else if (auto* e = std::get_if<UpdateSpreadFileEvent>(&event)) {
        // A new file of an allowed exchange is not imported yet, whatever the old one was.
        if (!UserFormStateExchangeGetters::nonBinaryAllowedExchangeNames(emit.state()).contains(e->exchange))
            co_return;
        emitChange(emit, [&](UserFormState& n) {
            // The path and the import mark change in one step, so no emitted state shows the new
            // file as already imported.
            n.spreadSettingFiles.insert(e->exchange, e->filePath);
            n.importedSpreadExchanges.remove(e->exchange);
        });
    } else if (auto* e = std::get_if<ImportSpreadSettingsEvent>(&event)) {
        co_await importSpread(bloc, emit, e->exchange);
    } else if (auto* e = std::get_if<SelectBrokerFeeExchangeEvent>(&event)) {
        // Only an offered exchange opens; its symbols are read when none are held yet.
        if (!TsGetters::brokerFeeExchanges(emit.state()).contains(e->exchange))
            co_return;
        // The earlier exchange's symbol ticks are dropped in the same change, so they cannot be
        // applied to the newly opened one.
        emitChange(emit, [&](UserFormState& n) {
            n.selectedBrokerFeeExchange = e->exchange;
            n.selectedBrokerFeeSymbols.clear();
        });
        if (!symbolsHeldFor(emit.state(), e->exchange))
            co_await loadBrokerageSymbols(bloc, emit, e->exchange);
    } else if (std::holds_alternative<CloseBrokerFeeSymbolListEvent>(event)) {
        emit(emit.state().copy(UserFormClear::selectedBrokerFeeExchange));
    } else if (auto* e = std::get_if<UpdateExchangeBrokerFeeValueEvent>(&event)) {
        // The fee not given keeps its text; the master's two values are never the step's.
        emitChange(emit, [&](UserFormState& n) {
            ClientBrokerFeeValues values = n.brokerFeeExchangeData.value(e->exchange);
            // Only an absent fee keeps the old text. A fee sent as an empty text replaces it,
            // which is how a field is cleared.
            values.brokeragePct = e->brokerTurnoverFee.value_or(values.brokeragePct);
            values.brokerLotWise = e->brokerLotFee.value_or(values.brokerLotWise);
            values.masterBrokeragePct.clear();
            values.masterLotWise.clear();
            n.brokerFeeExchangeData.insert(e->exchange, values);
            // An event without a mode leaves the exchange's view mode as it was.
            if (!e->mode.isEmpty())
                n.brokerFeeViewModeByExchange.insert(e->exchange, e->mode);
        });
    } else if (auto* e = std::get_if<UpdateSymbolBrokerFeeValueEvent>(&event)) {
        emitChange(emit, [&](UserFormState& n) {
            // Both levels are copied out and put back, so the fees of the exchange's other symbols
            // are preserved.
            OrderedMap<QString, ClientBrokerFeeValues> symbols = n.brokerFeeSymbolData.value(e->exchange);
            ClientBrokerFeeValues values = symbols.value(e->symbol);
            values.brokeragePct = e->brokerTurnoverFee.value_or(values.brokeragePct);
            values.brokerLotWise = e->brokerLotFee.value_or(values.brokerLotWise);
            values.masterBrokeragePct.clear();
            values.masterLotWise.clear();
            symbols.insert(e->symbol, values);
            n.brokerFeeSymbolData.insert(e->exchange, symbols);
        });
    } else if (auto* e = std::get_if<ToggleBrokerFeeExchangeSelectionEvent>(&event)) {
        emitChange(emit, [&](UserFormState& n) { setTicked(n.selectedBrokerFeeExchanges, e->exchange, e->selected); });
    } else if (auto* e = std::get_if<ToggleAllBrokerFeeExchangeSelectionEvent>(&event)) {
        emitChange(emit,
                   [&](UserFormState& n) { setAllTicked(n.selectedBrokerFeeExchanges, e->exchanges, e->selected); });
    } else if (auto* e = std::get_if<ToggleBrokerFeeSymbolSelectionEvent>(&event)) {
        emitChange(emit, [&](UserFormState& n) { setTicked(n.selectedBrokerFeeSymbols, e->symbol, e->selected); });
    } else if (auto* e = std::get_if<ToggleAllBrokerFeeSymbolSelectionEvent>(&event)) {
        emitChange(emit, [&](UserFormState& n) { setAllTicked(n.selectedBrokerFeeSymbols, e->symbols, e->selected); });
    } else if (std::holds_alternative<AddBrokerFeeEvent>(event)) {
        // The ticked rows take the fees typed for them: the symbols of the open exchange, else
        // the ticked exchanges.
        emitChange(emit, [&](UserFormState& n) {
            // An open exchange without ticked symbols falls through to the ticked exchanges. Once
            // symbols are ticked, they alone are applied and the early return leaves the exchanges
            // alone.
            if (n.selectedBrokerFeeExchange && !n.selectedBrokerFeeSymbols.isEmpty()) {
                const QString exchange = *n.selectedBrokerFeeExchange;
                const OrderedMap<QString, ClientBrokerFeeValues> typed = n.brokerFeeSymbolData.value(exchange);
                TextSet applied = n.appliedBrokerFeeSymbols.value(exchange);
                // A ticked symbol without typed fees is passed over: with A and B ticked and fees
                // typed for A, only A is added. Symbols applied before stay applied.
                for (const QString& symbol : n.selectedBrokerFeeSymbols)
                    if (typed.contains(symbol))
                        applied.insert(symbol);
                n.appliedBrokerFeeSymbols.insert(exchange, applied);
                return;
            }
            // The same condition holds for exchanges: a ticked one joins the applied set only if
            // it has an entry of fees.
            for (const QString& exchange : n.selectedBrokerFeeExchanges)
                if (n.brokerFeeExchangeData.contains(exchange))
                    n.appliedBrokerFeeExchanges.insert(exchange);
        });
    } else if (auto* e = std::get_if<FillBulkBrokerFeeTableEvent>(&event)) {
        onFillBulkBrokerFees(bloc, emit, *e);
    } else if (auto* e = std::get_if<RemoveBrokerFeeEvent>(&event)) {
        // A blank exchange names no row, so the event is ignored. The name itself is passed on
        // untrimmed, together with the symbol.
        if (!e->exchange.trimmed().isEmpty())
            emit(withoutBrokerFee(emit.state(), e->exchange, e->symbol));
    }
    // UpdateBrokerFeeViewModeEvent needs nothing beyond what the screens show.
    co_return;
}

} // namespace brakenvale
