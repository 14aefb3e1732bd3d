/*
 * Runs the trading part of the user form: exchange allow, exchange settings, brokerage, equity,
 * spreads and broker fees. Events enter through handle, which changes the state directly or passes
 * to a longer handler, and the wizard's Next enters through saveStep. Most saves meet in
 * writeSection, which writes to the create draft or to the edited user and then moves the step.
 * Changes to the allowed exchanges pass through the dependent-data rules and are cached before
 * they are emitted. Since the state can change during a co_await, the code afterwards checks that
 * the emitter is still active and works on the current state.
 */
#include "features/users/presentation/user_form_trading_handlers.h"

#include "features/users/domain/brokerage_apply_rules.h"
#include "features/users/domain/brokerage_floor_rules.h"
#include "features/users/domain/brokerage_rules.h"
#include "features/users/domain/brokerage_view_modes.h"
#include "features/users/domain/exchange_settings_rules.h"
#include "features/users/domain/user_form_equity_getters.h"
#include "features/users/domain/user_form_exchange_getters.h"
#include "features/users/presentation/user_form_bloc_internal.h"

#include <QFileInfo>

namespace brakenvale {

using namespace user_form;

namespace {

using TsGetters = UserFormStateExchangeGetters;
using TsRules = UserFormExchangeAllowRules;

const QString kTradingLoadGroupsFailed = QStringLiteral("Failed to load exchange groups.");
const QString kTradingSettingsLoadFailed = QStringLiteral("Failed to Load exchange settings.");
const QString kTradingPickCsv = QStringLiteral("Please select a CSV file before importing.");
const QString kTradingFillAll = QStringLiteral("Please fill all required fields.");
const QString kTradingNoBroker = QStringLiteral("Broker can't be empty.");
const QString kTradingApplyOne = QStringLiteral("Please apply brokerage for at least one exchange.");
const QString kTradingNothingToSave = QStringLiteral("No brokerage values available to save.");

// The change runs on a copy of the state the emitter holds at that moment, not on one captured
// earlier. That is what lets it be used after a co_await without undoing edits made in the
// meantime.
template <class Change>
void tradingChange(const UserFormEmitter& emit, Change&& change) {
    emit.update([&](const UserFormState& s) { return s.copyWith(change); });
}

// An unticked row loses its applied brokerage: a client's in the mode it was applied in, a
// master's whole; unticking every row of a master only takes them off the applied list.
UserFormState withoutAppliedBrokerageOf(const UserFormState& state, const QStringList& exchanges, bool oneRow) {
    UserFormState out = state;
    // The two flows keep applied brokerage differently. Outside the client flow oneRow decides how
    // much is removed; in the client flow it plays no part, and each exchange is looked up for the
    // mode it was applied in.
    if (!UserFormStateBrokerageGetters::isClientBrokerageFlow(out)) {
        for (const QString& exchange : exchanges) {
            if (oneRow) {
                out = BrokerageApplyRules::removeAppliedBrokerageForExchange(out, exchange, out.brokerageViewMode);
                continue;
            }
            // Names are compared by the matching rule and not by equality, and the loop goes on
            // after a hit, so each stored spelling of the exchange leaves the list.
            for (const QString& name : out.appliedBrokerageExchanges.values())
                if (ExchangeNameRules::exchangeNamesMatch(name, exchange))
                    out.appliedBrokerageExchanges.remove(name);
        }
        return out;
    }
    for (const QString& exchange : exchanges) {
        const std::optional<QString> mode =
            UserFormStateBrokerageGetters::appliedBrokerageViewModeForExchange(out, exchange);
        // No mode means nothing was applied for this exchange, so its row is left as it is.
        if (mode)
            out = BrokerageApplyRules::removeAppliedBrokerageForExchange(out, exchange, *mode);
    }
    return out;
}

// Symbol trade settings are held under a name matching the exchange.
bool symbolsHeldFor(const UserFormState& state, const QString& exchange) {
    // Callers use this to decide whether symbols must be read. A plain contains would miss a key
    // spelled differently and cause a needless request.
    for (const QString& key : state.brokerageTradeSymbolSettings.keys())
        if (ExchangeNameRules::exchangeNamesMatch(key, exchange))
            return true;
    return false;
}

QString tradingErrorText(const QString& message) {
    return ApiErrorMessage::userFacing(message);
}

// Whether the parent's own exchange allow limits the choices, and whose.
std::optional<QString> exchangeAllowScope(const UserFormBloc& bloc, const UserFormState& s) {
    // No value means the choices are not limited by a parent. For a master that is so when the
    // parent's role is blank, ADMIN or SUPER_ADMIN after trimming and upper-casing, so " admin "
    // also gives no limit. Other user types go straight to the parent profile lookup.
    if (s.userType == kMaster) {
        const QString role = s.parentRole.value_or(QString()).trimmed().toUpper();
        if (role.isEmpty() || role == u"ADMIN" || role == u"SUPER_ADMIN")
            return std::nullopt;
    }
    return bloc.parentProfileUserId(s);
}

bool loadsExchangeAllow(const QString& kind) {
    return kind == kMaster || isClientKind(kind);
}

} // namespace

// The callables in these services may be unset. The cache and import code below tests each one
// before calling it, and new uses need the same test.
UserFormTradingSteps::UserFormTradingSteps(UserFormTradingServices services) : m_services(std::move(services)) {}

// ---- routing -----------------------------------------------------------------------------

QCoro::Task<> UserFormTradingSteps::handle(UserFormBloc& bloc, UserFormEvent event, UserFormEmitter emit) {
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
        // Ids are trimmed on insert and on remove, so " 7 " and "7" are one entry. The toggle for
        // all rows trims as well, which keeps the two in step.
        tradingChange(emit, [&](UserFormState& n) {
            if (e->selected)
                n.selectedTradeLimits.insert(e->exchange.trimmed());
            else
                n.selectedTradeLimits.remove(e->exchange.trimmed());
        });
    } else if (auto* e = std::get_if<ToggleAllTradeLimitsEvent>(&event)) {
        tradingChange(emit, [&](UserFormState& n) {
            n.selectedTradeLimits.clear();
            if (!e->selected)
                return;
            // The set is rebuilt from the allowed non-binary exchanges, so ids of exchanges no
            // longer allowed do not survive a tick of the whole list.
            for (const ExchangeAllowItem& item : TsGetters::nonBinaryAllowedExchangeItems(n))
                n.selectedTradeLimits.insert(item.exchangeId.trimmed());
        });
    } else if (std::holds_alternative<ApplyDefaultExchangeSettingsEvent>(event)) {
        const UserFormState s = emit.state();
        if (s.userType == kMaster) {
            // The rules report through this flag whether they filled anything in. When the table
            // already has its defaults nothing is emitted.
            bool changed = false;
            const TextMapMap table = ExchangeSettingDefaults::applyForAllowedExchanges(
                TsGetters::nonBinaryAllowedExchangeNames(s), s.exchangeSettingTableData, &changed);
            if (changed)
                emit(s.copyWith([&](UserFormState& n) { n.exchangeSettingTableData = table; }));
        }
    } else if (auto* e = std::get_if<UpdateExchangeTableSettingEvent>(&event)) {
        tradingChange(emit, [&](UserFormState& n) {
            // The nested row comes out as a copy and is put back whole. An exchange without a row
            // starts from an empty one, so the first typed value creates it.
            TextMap row = n.exchangeSettingTableData.value(e->exchange);
            row.insert(e->columnKey, e->value);
            n.exchangeSettingTableData.insert(e->exchange, row);
        });
    } else if (auto* e = std::get_if<ToggleExchangeSettingRowEvent>(&event)) {
        tradingChange(emit, [&](UserFormState& n) {
            if (e->selected)
                n.selectedExchangeSettingRows.insert(e->exchange);
            else
                n.selectedExchangeSettingRows.remove(e->exchange);
        });
    } else if (auto* e = std::get_if<ToggleAllExchangeSettingRowsEvent>(&event)) {
        tradingChange(emit, [&](UserFormState& n) {
            // Clearing first makes ticking all mean exactly the rows visible now; a row ticked
            // earlier but hidden since is dropped.
            n.selectedExchangeSettingRows.clear();
            if (e->selected)
                for (const QString& name : ParentExchangeSettingsUtil::visibleExchangeSettingNames(n))
                    n.selectedExchangeSettingRows.insert(name);
        });
    } else if (auto* e = std::get_if<BulkApplyExchangeTableSettingsEvent>(&event)) {
        onBulkApplyExchangeSettings(emit, *e);
    } else if (std::holds_alternative<PrepareBrokerageStepEvent>(event)) {
        co_await prepareBrokerageStep(bloc, emit);
    } else if (std::holds_alternative<LoadBrokerageTradeDefaultsEvent>(event) ||
               std::holds_alternative<PrepareEquityStepEvent>(event)) {
        co_await loadBrokerageTradeSettingsPage(bloc, emit, 1, false);
    } else if (std::holds_alternative<PrepareBrokerFeeStepEvent>(event)) {
        // The offered exchanges come from the trade settings; a symbol list left open closes.
        emit(emit.state().copy(UserFormClear::selectedBrokerFeeExchange));
        const UserFormState s = emit.state();
        // The state is read again after the emit. A read starts only when no settings are held and
        // none is on its way, so opening the step again does not repeat the request.
        if (s.brokerageTradeSettings.isEmpty() && !s.isLoadingBrokerageTradeSettings)
            co_await loadBrokerageTradeSettingsPage(bloc, emit, 1, false);
    } else if (std::holds_alternative<LoadMoreBrokerageTradeSettingsEvent>(event)) {
        const UserFormState s = emit.state();
        // A further page is asked for only when one exists and neither a first nor a further page
        // is loading. With page 3 held, the next request is for page 4, and a second event during
        // that load is ignored.
        if (s.brokerageTradeSettingsHasNextPage && !s.isLoadingBrokerageTradeSettings &&
            !s.isLoadingMoreBrokerageTradeSettings)
            co_await loadBrokerageTradeSettingsPage(bloc, emit, s.brokerageTradeSettingsPageNumber + 1, true);
    } else if (auto* e = std::get_if<UpdateBrokerageViewModeEvent>(&event)) {
        emit.update([&](const UserFormState& s) { return withBrokerageViewMode(s, e->viewMode); });
    } else if (auto* e = std::get_if<SelectBrokerageExchangeEvent>(&event)) {
        tradingChange(emit, [&](UserFormState& n) {
            n.selectedBrokerageExchange = e->exchange;
            // Ticked symbols are one flat set that does not record their exchange. Left in place,
            // ticks from the previous exchange would count for the new one.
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
        m_brokerageTicked = true;
        tradingChange(emit, [&](UserFormState& n) {
            if (e->selected)
                n.selectedBrokerageExchanges.insert(e->exchange);
            else
                n.selectedBrokerageExchanges.remove(e->exchange);
        });
        if (!e->selected) {
            // The exchange is marked as touched before its applied brokerage is removed. The true
            // passed below selects the single-row rule, which for a master removes the applied
            // brokerage itself and not just the list entry.
            m_touched.mark(e->exchange);
            emit.update([&](const UserFormState& s) { return withoutAppliedBrokerageOf(s, {e->exchange}, true); });
        }
    } else if (auto* e = std::get_if<ToggleAllBrokerageExchangesEvent>(&event)) {
        m_brokerageTicked = true;
        tradingChange(emit, [&](UserFormState& n) {
            n.selectedBrokerageExchanges.clear();
            if (e->selected)
                for (const QString& name : e->exchanges)
                    n.selectedBrokerageExchanges.insert(name);
        });
        if (!e->selected) {
            // Here the last argument is false: outside the client flow, unticking all rows only
            // takes the names off the applied list. Clients lose their applied brokerage just as
            // they do for a single row.
            m_touched.markAll(e->exchanges);
            emit.update([&](const UserFormState& s) { return withoutAppliedBrokerageOf(s, e->exchanges, false); });
        }
    } else if (auto* e = std::get_if<UpdateSymbolBrokerageEvent>(&event)) {
        tradingChange(emit, [&](UserFormState& n) {
            if (e->selected)
                n.selectedBrokerageSymbols.insert(e->symbol);
            else
                n.selectedBrokerageSymbols.remove(e->symbol);
        });
    } else if (auto* e = std::get_if<ToggleAllBrokerageSymbolsEvent>(&event)) {
        tradingChange(emit, [&](UserFormState& n) {
            n.selectedBrokerageSymbols.clear();
            if (e->selected)
                for (const TradeSetting& symbol : UserFormStateBrokerageGetters::currentBrokerageTradeSymbols(n))
                    n.selectedBrokerageSymbols.insert(BrokerageTradeSettingsUtil::symbolKey(symbol));
        });
    } else if (auto* e = std::get_if<UpdateExchangeBrokerageValueEvent>(&event)) {
        tradingChange(emit, [&](UserFormState& n) {
            // A missing exchange gives a default row, so its name has to be filled in before it is
            // stored. The kind "lot" goes to the lot amount and any other kind to the turnover
            // amount, and the other amount is kept.
            BrokerageData row = n.brokerageData.value(e->exchange);
            row.exchange = e->exchange;
            if (e->valueKind == u"lot")
                row.symbolWiseBrk = e->text;
            else
                row.turnoverWise = e->text;
            n.brokerageData.insert(e->exchange, row);
        });
    } else if (auto* e = std::get_if<UpdateSymbolBrokerageValueEvent>(&event)) {
        tradingChange(emit, [&](UserFormState& n) {
            // Lot and turnover amounts of symbols live in two separate maps, each by exchange and
            // then symbol. The reference picks one, so a typed value in one kind leaves the other
            // untouched.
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
        // The touched exchanges are passed along with the ticked ones, so the rule can take
        // earlier edits into account. The equality check below avoids an emit when no amount had
        // to be filled.
        const UserFormState next =
            BrokerageApplyRules::applyZeroDefaultForUnsetSelection(s, m_touched, s.selectedBrokerageExchanges.values());
        if (!(next == s))
            emit(next);
    } else if (std::holds_alternative<SaveBrokerageSettingsSectionEvent>(event)) {
        // Only users with a parent profile have limits to load. This event writes nothing to the
        // server itself; it makes sure the parent's limits are held and shows the refusal when
        // they could not be had.
        if (bloc.parentProfileUserId(emit.state())) {
            const std::optional<QString> refused = co_await bloc.ensureParentConstraintsLoaded(emit);
            if (emit.isActive() && refused)
                bloc.emitError(emit, *refused);
        }
    } else if (auto* e = std::get_if<SelectEquityExchangeEvent>(&event)) {
        tradingChange(emit, [&](UserFormState& n) {
            n.selectedEquityExchange = e->exchange;
            n.selectedEquitySymbols.clear();
        });
        // The read is skipped when symbols are already held under a matching name. The selection
        // was emitted first, so the exchange opens at once and the symbols follow.
        if (!symbolsHeldFor(emit.state(), e->exchange))
            co_await loadBrokerageSymbols(bloc, emit, e->exchange);
    } else if (std::holds_alternative<CloseEquityExchangeDetailEvent>(event)) {
        UserFormState closed = emit.state().copy(UserFormClear::selectedEquityExchange);
        closed.selectedEquitySymbols.clear();
        emit(closed);
    } else if (auto* e = std::get_if<UpdateEquityExchangeValueEvent>(&event)) {
        tradingChange(emit, [&](UserFormState& n) {
            n.equityExchangeData.insert(e->exchange, UserFormStateEquityGetters::withField(
                                                         n.equityExchangeData.value(e->exchange), e->field, e->text));
        });
    } else if (auto* e = std::get_if<UpdateEquitySymbolValueEvent>(&event)) {
        // A symbol whose four values are all empty again has no entry.
        tradingChange(emit, [&](UserFormState& n) {
            OrderedMap<QString, EquitySettingValues> symbols = n.equitySymbolData.value(e->exchange);
            const EquitySettingValues values =
                UserFormStateEquityGetters::withField(symbols.value(e->symbol), e->field, e->text);
            // Removing the entry keeps an emptied symbol from looking like one with settings. The
            // exchange keeps its own map even when its last symbol goes.
            if (UserFormStateEquityGetters::isEmpty(values))
                symbols.remove(e->symbol);
            else
                symbols.insert(e->symbol, values);
            n.equitySymbolData.insert(e->exchange, symbols);
        });
    } else if (auto* e = std::get_if<ToggleAllEquityRowsEvent>(&event)) {
        tradingChange(emit, [&](UserFormState& n) {
            // An open exchange decides what is being ticked: its symbols when one is open,
            // otherwise the exchanges. The set that is not the target keeps its ticks.
            TextSet& target = n.selectedEquityExchange ? n.selectedEquitySymbols : n.selectedEquityExchanges;
            target.clear();
            if (e->selected)
                for (const QString& key : e->keys)
                    target.insert(key);
        });
    } else if (auto* e = std::get_if<ToggleEquityExchangeSelectionEvent>(&event)) {
        tradingChange(emit, [&](UserFormState& n) {
            if (e->selected)
                n.selectedEquityExchanges.insert(e->exchange);
            else
                n.selectedEquityExchanges.remove(e->exchange);
        });
    } else if (auto* e = std::get_if<ToggleEquitySymbolSelectionEvent>(&event)) {
        tradingChange(emit, [&](UserFormState& n) {
            if (e->selected)
                n.selectedEquitySymbols.insert(e->symbol);
            else
                n.selectedEquitySymbols.remove(e->symbol);
        });
    } else if (auto* e = std::get_if<ApplyEquitySettingsEvent>(&event)) {
        onApplyEquity(emit, *e);
    } else if (auto* e = std::get_if<RemoveAppliedEquityEvent>(&event)) {
        tradingChange(emit, [&](UserFormState& n) {
            // Without a symbol the exchange itself leaves the applied list. With one, only that
            // symbol goes, and the typed values stay in both cases.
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
        tradingChange(emit, [&](UserFormState& n) {
            n.spreadSettingFiles.insert(e->exchange, e->filePath);
            // Dropping the exchange from the imported set is what stops the new file from passing
            // as done. importSpread puts the exchange back once its import succeeds.
            n.importedSpreadExchanges.remove(e->exchange);
        });
    } else if (auto* e = std::get_if<ImportSpreadSettingsEvent>(&event)) {
        co_await importSpread(bloc, emit, e->exchange);
    } else if (auto* e = std::get_if<SelectBrokerFeeExchangeEvent>(&event)) {
        // Only an offered exchange opens; its symbols are read when none are held yet.
        if (!TsGetters::brokerFeeExchanges(emit.state()).contains(e->exchange))
            co_return;
        tradingChange(emit, [&](UserFormState& n) {
            n.selectedBrokerFeeExchange = e->exchange;
            n.selectedBrokerFeeSymbols.clear();
        });
        // The exchange is opened and its old ticks cleared before this check, so the list shows
        // straight away even when its symbols still have to be read.
        if (!symbolsHeldFor(emit.state(), e->exchange))
            co_await loadBrokerageSymbols(bloc, emit, e->exchange);
    } else if (std::holds_alternative<CloseBrokerFeeSymbolListEvent>(event)) {
        emit(emit.state().copy(UserFormClear::selectedBrokerFeeExchange));
    } else if (auto* e = std::get_if<UpdateExchangeBrokerFeeValueEvent>(&event)) {
        // The fee not given keeps its text; the master's two values are never the step's.
        tradingChange(emit, [&](UserFormState& n) {
            // The event may carry only one of the two fees. With "0.5" and "10" stored, an event
            // that brings only a turnover fee of "0.7" leaves "0.7" and "10".
            ClientBrokerFeeValues values = n.brokerFeeExchangeData.value(e->exchange);
            values.brokeragePct = e->brokerTurnoverFee.value_or(values.brokeragePct);
            values.brokerLotWise = e->brokerLotFee.value_or(values.brokerLotWise);
            values.masterBrokeragePct.clear();
            values.masterLotWise.clear();
            n.brokerFeeExchangeData.insert(e->exchange, values);
            // An event without a mode keeps the view mode chosen earlier for this exchange.
            if (!e->mode.isEmpty())
                n.brokerFeeViewModeByExchange.insert(e->exchange, e->mode);
        });
    } else if (auto* e = std::get_if<UpdateSymbolBrokerFeeValueEvent>(&event)) {
        tradingChange(emit, [&](UserFormState& n) {
            // The symbol's fees sit two levels deep, so the exchange's map is copied out, changed
            // and stored again. Changing only the copy would leave the state as it was.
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
        tradingChange(emit, [&](UserFormState& n) {
            if (e->selected)
                n.selectedBrokerFeeExchanges.insert(e->exchange);
            else
                n.selectedBrokerFeeExchanges.remove(e->exchange);
        });
    } else if (auto* e = std::get_if<ToggleAllBrokerFeeExchangeSelectionEvent>(&event)) {
        tradingChange(emit, [&](UserFormState& n) {
            n.selectedBrokerFeeExchanges.clear();
            if (e->selected)
                for (const QString& name : e->exchanges)
                    n.selectedBrokerFeeExchanges.insert(name);
        });
    } else if (auto* e = std::get_if<ToggleBrokerFeeSymbolSelectionEvent>(&event)) {
        tradingChange(emit, [&](UserFormState& n) {
            if (e->selected)
                n.selectedBrokerFeeSymbols.insert(e->symbol);
            else
                n.selectedBrokerFeeSymbols.remove(e->symbol);
        });
    } else if (auto* e = std::get_if<ToggleAllBrokerFeeSymbolSelectionEvent>(&event)) {
        tradingChange(emit, [&](UserFormState& n) {
            n.selectedBrokerFeeSymbols.clear();
            if (e->selected)
                for (const QString& symbol : e->symbols)
                    n.selectedBrokerFeeSymbols.insert(symbol);
        });
    } else if (std::holds_alternative<AddBrokerFeeEvent>(event)) {
        // The ticked rows take the fees typed for them: the symbols of the open exchange, else
        // the ticked exchanges.
        tradingChange(emit, [&](UserFormState& n) {
            // The symbol branch needs both an open exchange and a ticked symbol; otherwise the
            // ticked exchanges are used. Ticked rows without a typed entry are passed over, and
            // earlier applied rows stay because the new ones are added to the set.
            if (n.selectedBrokerFeeExchange && !n.selectedBrokerFeeSymbols.isEmpty()) {
                const QString exchange = *n.selectedBrokerFeeExchange;
                const OrderedMap<QString, ClientBrokerFeeValues> typed = n.brokerFeeSymbolData.value(exchange);
                TextSet applied = n.appliedBrokerFeeSymbols.value(exchange);
                for (const QString& symbol : n.selectedBrokerFeeSymbols)
                    if (typed.contains(symbol))
                        applied.insert(symbol);
                n.appliedBrokerFeeSymbols.insert(exchange, applied);
                return;
            }
            for (const QString& exchange : n.selectedBrokerFeeExchanges)
                if (n.brokerFeeExchangeData.contains(exchange))
                    n.appliedBrokerFeeExchanges.insert(exchange);
        });
    } else if (auto* e = std::get_if<FillBulkBrokerFeeTableEvent>(&event)) {
        onFillBulkBrokerFees(bloc, emit, *e);
    } else if (auto* e = std::get_if<RemoveBrokerFeeEvent>(&event)) {
        // An event without an exchange names nothing to remove and is dropped before the state is
        // rebuilt.
        if (!e->exchange.trimmed().isEmpty())
            emit(withoutBrokerFee(emit.state(), e->exchange, e->symbol));
    }
    // UpdateBrokerFeeViewModeEvent needs nothing beyond what the screens show.
    co_return;
}

// ---- shared section write ------------------------------------------------------------------

QCoro::Task<bool> UserFormTradingSteps::writeSection(UserFormBloc& bloc, UserFormEmitter emit,
                                                     const UserFormServices::DraftSectionSave& save,
                                                     const UserFormServices::UserSectionUpdate& update, bool advance,
                                                     bool applyDraftBrokerage) {
    // The snapshot decides between edit and create for the whole call and is the base for spotting
    // brokerage typed during the save. The result is true only when the server accepted the
    // section, and callers stop on false.
    const UserFormState state = emit.state();
    Result<Unit> written = Unit{};
    if (state.isEditMode) {
        UserFormServices::UserSectionUpdate service = update;
        const std::optional<QString> userId = UserFormBloc::editProfileUserId(state);
        // The missing id is refused before isSavingSection is set, so this exit leaves no saving
        // flag behind. The create branch checks its draft id at the same point.
        if (!userId) {
            bloc.emitError(emit, kDraftNotReady);
            co_return false;
        }
        tradingChange(emit, [](UserFormState& n) { n.isSavingSection = true; });
        written = co_await call<Unit>(service, *userId, emit.state());
    } else {
        // The callable is copied into the coroutine frame, so the call does not depend on the
        // caller's object while it is suspended.
        UserFormServices::DraftSectionSave service = save;
        if (isBlank(state.draftId)) {
            bloc.emitError(emit, kDraftNotReady);
            co_return false;
        }
        const QString draftId = *state.draftId;
        tradingChange(emit, [](UserFormState& n) { n.isSavingSection = true; });
        Result<UserCreateDraft> draft = co_await call<UserCreateDraft>(service, draftId, emit.state());
        if (!emit.isActive())
            co_return false;
        // The draft call returns more than success or failure. Its step and, on request, its
        // brokerage are merged here, and then the outcome is reduced to the same Unit result that
        // an edit gives.
        if (draft.isOk()) {
            const QString step = draft.value().currentStep;
            const UserCreateDraft saved = draft.value();
            // The merge starts from the state the emitter holds now. The older snapshot is used
            // only for the comparison below, because building on it would drop what was typed
            // during the save.
            emit.update([&](const UserFormState& current) {
                UserFormState n = current.copyWith([&](UserFormState& c) {
                    c.draftId = draftId;
                    c.currentDraftStep = step;
                });
                // The draft's brokerage comes back unless amounts were typed while it was saved:
                // what was typed meanwhile stays.
                if (applyDraftBrokerage && brokerageUnchangedSince(state, current))
                    n = withDraftBrokerage(n, saved);
                return n;
            });
            written = Unit{};
        } else {
            written = draft.failure();
        }
    }
    if (!emit.isActive())
        co_return false;
    // The outcome goes onto the state current now: what was typed meanwhile stays.
    tradingChange(emit, [&](UserFormState& n) {
        // The flag is cleared ahead of the failure check so that both outcomes end the saving
        // state. On failure the step stays where it is and the error is shown.
        n.isSavingSection = false;
        if (written.isFailure()) {
            n.error = failureText(written.failure(), kSomethingWentWrong);
            return;
        }
        if (!advance)
            return;
        // Steps count from 0. With 6 steps, a save on step 4 moves to 5. On step 5 an edit
        // finishes with isSuccess, while a create stays on 5 because the index is capped at the
        // last step.
        if (n.isEditMode && n.currentStep == n.totalSteps - 1)
            n.isSuccess = true;
        else
            n.currentStep = std::min(n.currentStep + 1, n.totalSteps - 1);
    });
    co_return written.isOk();
}

// Each case saves its own section and moves the wizard on only if that went through. The switch
// has no default, so a new step value needs a case here or Next does nothing for it.
QCoro::Task<> UserFormTradingSteps::saveStep(UserFormBloc& bloc, UserFormTradingStep step, UserFormEmitter emit) {
    switch (step) {
    case UserFormTradingStep::exchangeAllow:
        co_await saveExchangeAllowStep(bloc, emit);
        break;
    case UserFormTradingStep::exchangeSettings:
        co_await saveExchangeSettingsStep(bloc, emit);
        break;
    case UserFormTradingStep::highLowTradeLimit: {
        const UserFormServices& s = bloc.services();
        // This step has no checks of its own, so it goes straight to the shared write with advance
        // set.
        co_await writeSection(bloc, emit, s.saveUserCreateDraftHighLowTradeLimit, s.updateUserDetailsHighLowTradeLimit,
                              true);
        break;
    }
    case UserFormTradingStep::brokerage:
        co_await saveBrokerageStep(bloc, emit);
        break;
    case UserFormTradingStep::equity:
        co_await saveEquityStep(bloc, emit);
        break;
    case UserFormTradingStep::spread: {
        // Spreads go in through their imports; an edit's Next writes the imported rows.
        const UserFormState s = emit.state();
        if (s.isEditMode && !s.spreadSettingSymbols.isEmpty()) {
            // The draft callable is left empty because writeSection uses it only outside edit
            // mode, and this branch runs only in edit mode.
            const UserFormServices::DraftSectionSave none;
            co_await writeSection(bloc, emit, none, bloc.services().updateUserDetailsMasterSpreadSettings, true);
        } else {
            // With no rows to write there is no server call, and the wizard only moves. The
            // end-of-edit rule is the same as in writeSection and must stay the same.
            tradingChange(emit, [](UserFormState& n) {
                if (n.isEditMode && n.currentStep == n.totalSteps - 1)
                    n.isSuccess = true;
                else
                    n.currentStep = std::min(n.currentStep + 1, n.totalSteps - 1);
            });
        }
        break;
    }
    case UserFormTradingStep::brokerFees:
        co_await saveBrokerFeesStep(bloc, emit);
        break;
    }
}

// ---- exchange allow ------------------------------------------------------------------------

void UserFormTradingSteps::writeCache(const UserFormState& state) {
    // The cache is keyed by the draft id, so without a draft there is nowhere to write, and an
    // edit does not use it.
    if (!m_services.writeCache || isBlank(state.draftId) || state.isEditMode)
        return;
    // An empty allowed list is not written, so a state that has not been filled yet cannot replace
    // a useful snapshot that onRestoreAllowedExchanges could still need.
    if (TsGetters::resolveAllowedExchangeItems(state).isEmpty())
        return;
    // The write is started but not awaited, and its outcome is not looked at. A failed cache write
    // therefore neither delays nor fails the change that caused it.
    [[maybe_unused]] auto writing = m_services.writeCache(UserFormExchangeCacheCodec::key(*state.draftId),
                                                          UserFormExchangeCacheCodec::encode(state));
}

void UserFormTradingSteps::emitWithDependents(const UserFormEmitter& emit, const UserFormState& before,
                                              UserFormState next) {
    // Dependent data is worked out first, so the cached snapshot and the emitted state are the
    // same. The state before the change is passed along so the rules can see what differs.
    next = TsRules::withDependentData(next, before);
    writeCache(next);
    emit(std::move(next));
}

QCoro::Task<> UserFormTradingSteps::loadExchangeAllow(UserFormBloc& bloc, UserFormEmitter emit, bool force) {
    const UserFormState start = emit.state();
    // Nothing is loaded for other user types, during a running load, or when options are held.
    // Force overrides only the last of these, so a forced event that arrives during a load is
    // dropped as well.
    if (!loadsExchangeAllow(start.userType) || start.isLoadingExchangeGroups ||
        (!start.exchangeAllowItems.isEmpty() && !force))
        co_return;
    const std::optional<QString> profile = exchangeAllowScope(bloc, start);
    tradingChange(emit, [](UserFormState& n) { n.isLoadingExchangeGroups = true; });
    Result<QList<ExchangeAllowItem>> options =
        co_await call<QList<ExchangeAllowItem>>(bloc.services().getExchangeAllowOptions, profile.value_or(QString()));
    if (!emit.isActive())
        co_return;
    // The state is read afresh because the form can change during the request. The failure path
    // keeps the options held before and only clears the flag and sets the error.
    const UserFormState before = emit.state();
    if (options.isFailure()) {
        const QString message = failureText(options.failure(), kTradingLoadGroupsFailed);
        emit(before.copyWith([&](UserFormState& n) {
            n.isLoadingExchangeGroups = false;
            n.error = message;
        }));
        co_return;
    }
    UserFormState next = before.copyWith([&](UserFormState& n) {
        n.isLoadingExchangeGroups = false;
        n.exchangeAllowItems = options.value();
        // Records whether these options were read for a parent profile. The scope was taken before
        // the request, so this describes the request that was actually sent.
        n.parentExchangeAllowLoaded = profile.has_value();
        // Exchanges that lost their groups leave the selection.
        for (const ExchangeAllowItem& item : n.exchangeAllowItems) {
            // Binary exchanges carry no groups by nature and are exempt. For the others an empty
            // group list makes the selection unusable. The confirmed list is dropped with it,
            // because it would still name the removed exchange.
            if (!ExchangeNameRules::isBinaryExchangeAllowItem(item) && item.groups.isEmpty() &&
                n.selectedExchanges.contains(item.exchangeId)) {
                n.selectedExchanges.remove(item.exchangeId);
                n.exchangeGroups.remove(item.exchangeId);
                n.confirmedAllowedExchanges.clear();
            }
        }
    });
    const std::optional<InitialExchangeAllowSelection> first = InitialExchangeAllowSelection::forUnselectedCreate(
        next.selectedExchanges, next.isEditMode, next.exchangeAllowItems, isClientKind(next.userType));
    // A starting selection replaces both exchanges and groups together, as groups are held by
    // exchange id. The confirmed list belongs to the former selection and is cleared.
    if (first) {
        next.selectedExchanges = first->selectedExchanges;
        next.exchangeGroups = first->groups;
        next.confirmedAllowedExchanges.clear();
    }
    // Stored sections of an edited user wait here until the options they refer to have arrived.
    // They are copied and reset before use, so a later forced reload cannot lay them over what was
    // changed since.
    if (m_editSections && next.isEditMode) {
        const UserDetailsForEdit sections = *m_editSections;
        m_editSections.reset();
        next = applyEditSections(next, sections);
    }
    // This runs after the starting selection and the stored sections have settled the exchanges.
    // Run earlier, the dependent data would follow a selection that is then replaced.
    next = TsRules::withDependentData(next, before);
    // Setting rows are ticked in advance only along with a starting selection and when none is
    // ticked, so ticks that already exist are respected.
    if (first && next.selectedExchangeSettingRows.isEmpty())
        next.selectedExchangeSettingRows = ParentExchangeSettingsUtil::selectedRowsWithParentSettings(next);
    writeCache(next);
    emit(std::move(next));
}

void UserFormTradingSteps::onToggleAllExchanges(const UserFormEmitter& emit, bool selected) {
    const UserFormState before = emit.state();
    emitWithDependents(emit, before, before.copyWith([&](UserFormState& n) {
        // Selection, groups and confirmed list are emptied together in both directions. Ticking
        // all then starts clean and gives each exchange its default groups, not the ones picked
        // before.
        n.selectedExchanges.clear();
        n.exchangeGroups = {};
        n.confirmedAllowedExchanges.clear();
        if (!selected)
            return;
        // Without allow options the setting options stand in, with their numeric id as text, so an
        // option with id 3 is selected as "3". No groups are set on this path.
        if (n.exchangeAllowItems.isEmpty()) {
            for (const ExchangeSettingOption& option : n.exchangeSettingOptions)
                n.selectedExchanges.insert(QString::number(option.id));
            return;
        }
        for (const ExchangeAllowItem& item : n.exchangeAllowItems) {
            // Exchanges that cannot be selected are passed over, so ticking all does not get round
            // the check made for a single exchange.
            if (!ExchangeNameRules::isExchangeAllowItemSelectable(item))
                continue;
            n.selectedExchanges.insert(item.exchangeId);
            const QStringList defaults = TsRules::defaultGroupsFor(n.userType, item);
            if (!defaults.isEmpty())
                n.exchangeGroups.insert(item.exchangeId, defaults);
        }
    }));
}

void UserFormTradingSteps::onUpdateExchangeSelection(const UserFormEmitter& emit,
                                                     const UpdateExchangeSelectionEvent& event) {
    const UserFormState before = emit.state();
    const ExchangeAllowItem option = TsRules::optionFor(before, event.exchangeId);
    const bool binary = ExchangeNameRules::isBinaryExchangeAllowItem(option);
    // A non-binary exchange without groups cannot be switched on, as it would have no group to
    // trade in. Switching it off still works, so an old selection can be cleared.
    if (event.selected && !binary && option.groups.isEmpty())
        return;
    const QString id = TsRules::canonicalId(before, event.exchangeId);
    emitWithDependents(emit, before, before.copyWith([&](UserFormState& n) {
        // The selection may hold an exchange by its id, its name or a matching spelling. All of
        // these are left out here, and then one canonical id is added, so an exchange cannot be
        // selected twice or survive being switched off.
        TextSet kept;
        for (const QString& entry : n.selectedExchanges) {
            const QString key = entry.trimmed();
            const bool designates =
                !key.isEmpty() && (key == option.exchangeId.trimmed() || key == option.exchangeName.trimmed() ||
                                   ExchangeNameRules::exchangeNamesMatch(key, option.exchangeName));
            if (!designates)
                kept.insert(entry);
        }
        n.selectedExchanges = kept;
        // Groups can be stored under the same different names. Each one is removed, or a group
        // list under an old name would outlast the change.
        for (const QString& alias :
             {event.exchangeId.trimmed(), option.exchangeId.trimmed(), option.exchangeName.trimmed()})
            if (!alias.isEmpty())
                n.exchangeGroups.remove(alias);
        if (event.selected) {
            n.selectedExchanges.insert(id);
            // Allowing an exchange again gives it its default groups.
            const QStringList defaults = TsRules::defaultGroupsFor(n.userType, option);
            if (!binary && !defaults.isEmpty())
                n.exchangeGroups.insert(id, defaults);
        }
        // The confirmed list describes the selection before this change. Left in place, it could
        // still present the former exchanges as the allowed ones.
        n.confirmedAllowedExchanges.clear();
    }));
}

void UserFormTradingSteps::onUpdateExchangeGroup(const UserFormEmitter& emit, const UpdateExchangeGroupEvent& event) {
    const UserFormState before = emit.state();
    const ExchangeAllowItem option = TsRules::optionFor(before, event.exchangeId);
    // Groups are kept only for selected exchanges, so a late group event for an exchange switched
    // off in the meantime changes nothing.
    if (!TsRules::isSelected(before, option))
        return;
    QStringList chosen = event.groups;
    if (isClientKind(before.userType)) {
        // A newly picked group replaces the one held before.
        if (chosen.size() > 1) {
            // A client ends up with one group. With A held and A and B sent, only B is new and
            // stays. If none of the sent groups is new, the last one is taken. A single or empty
            // choice passes unchanged.
            const QStringList held = TsRules::selectedGroupsFor(before, option);
            QStringList fresh;
            for (const QString& name : chosen)
                if (!held.contains(name))
                    fresh.append(name);
            chosen = QStringList{fresh.isEmpty() ? chosen.last() : fresh.last()};
        }
    } else {
        // A Master's default groups can't be taken away.
        for (const ExchangeAllowGroupOption& group : option.groups) {
            // Missing defaults are put in front one after another, so they end up in reverse. With
            // defaults D1 and D2 both missing and X chosen, the result is D2, D1, X.
            const QString name = group.name.trimmed();
            if (group.isDefault && !name.isEmpty() && !chosen.contains(name))
                chosen.prepend(name);
        }
    }
    const QString id = TsRules::canonicalId(before, event.exchangeId);
    emitWithDependents(emit, before, before.copyWith([&](UserFormState& n) {
        // Entries under other names are removed, but the canonical id is spared because it is set
        // or removed just below.
        for (const QString& alias :
             {event.exchangeId.trimmed(), option.exchangeId.trimmed(), option.exchangeName.trimmed()})
            if (!alias.isEmpty() && alias != id)
                n.exchangeGroups.remove(alias);
        // An empty choice removes the entry, so no exchange is left with an empty group list.
        if (chosen.isEmpty())
            n.exchangeGroups.remove(id);
        else
            n.exchangeGroups.insert(id, chosen);
    }));
}

void UserFormTradingSteps::onRestoreAllowedExchanges(const UserFormEmitter& emit) {
    const UserFormState state = emit.state();
    // One allowed exchange with a name is enough to call the state filled, and then nothing is
    // restored. The cache only fills a gap and does not replace live choices.
    for (const ExchangeAllowItem& item : TsGetters::resolveAllowedExchangeItems(state))
        if (!item.exchangeName.trimmed().isEmpty())
            return;
    if (isBlank(state.draftId) || !m_services.readCache)
        return;
    const std::optional<UserFormAllowedExchangeSnapshot> snapshot =
        UserFormExchangeCacheCodec::decode(m_services.readCache(UserFormExchangeCacheCodec::key(*state.draftId)));
    // A snapshot that cannot be decoded or names no exchanges counts as none, so the state stays
    // as it is.
    if (!snapshot || snapshot->allowedItems.isEmpty())
        return;
    emitWithDependents(emit, state, state.copyWith([&](UserFormState& n) {
        n.selectedExchanges = snapshot->selectedExchangeIds;
        n.exchangeGroups = snapshot->exchangeGroups;
        // The confirmed list is restored as well, so the allowed exchanges can be known by name
        // before the options have been loaded again.
        n.confirmedAllowedExchanges = snapshot->allowedItems;
    }));
}

QCoro::Task<bool> UserFormTradingSteps::persistExchangeAllow(UserFormBloc& bloc, UserFormEmitter emit,
                                                             bool requireSelection) {
    const UserFormState state = emit.state();
    // Passing the state as its own predecessor tidies it without a change to react to. The result
    // has to be emitted, because writeSection reads the state from the emitter and would otherwise
    // send the untidied one.
    const UserFormState normalised = TsRules::withDependentData(state, state);
    if (!(normalised == state))
        emit(normalised);
    // Leaving the step without Next may save an incomplete selection, so the check is made only
    // when the caller asks for it.
    if (requireSelection) {
        if (const std::optional<QString> problem = TsRules::validate(normalised)) {
            bloc.emitError(emit, *problem);
            co_return false;
        }
    }
    const UserFormServices& s = bloc.services();
    // Advance is false because the callers differ in what follows: a move to a next step that
    // depends on the selection, a further section to write, or leaving.
    const bool saved =
        co_await writeSection(bloc, emit, s.saveUserCreateDraftExchangeAllow, s.updateUserDetailsExchangeAllow, false);
    // The cache is written from the state after the save, which by then carries the draft step the
    // server returned.
    if (saved && emit.isActive())
        writeCache(emit.state());
    co_return saved;
}

QCoro::Task<> UserFormTradingSteps::saveExchangeAllowStep(UserFormBloc& bloc, UserFormEmitter emit) {
    const bool saved = co_await persistExchangeAllow(bloc, emit, true);
    if (!saved || !emit.isActive())
        co_return;
    const UserFormState state = emit.state();
    // A binary-only selection has no trading steps: straight to the triggers.
    if (!state.isEditMode && TsRules::isBinaryOnlySelection(state)) {
        // This jump is for creates only; an edit with just binary exchanges goes on in the normal
        // order below.
        emit(state.withBinaryOnlyStepsAtTriggerSettings());
        co_return;
    }
    // The brokerage and equity steps follow the markets of the allowed exchanges.
    emit(TsRules::withBrokerageAndEquityStepsSynced(state).copyWith([](UserFormState& n) {
        // The steps are synced before this runs, so totalSteps already reflects added or removed
        // brokerage and equity steps. Moving first could finish an edit too early or stop at the
        // wrong index.
        if (n.isEditMode && n.currentStep == n.totalSteps - 1)
            n.isSuccess = true;
        else
            n.currentStep = std::min(n.currentStep + 1, n.totalSteps - 1);
    }));
}

// ---- exchange settings ---------------------------------------------------------------------

QCoro::Task<> UserFormTradingSteps::loadExchangeSettingOptions(UserFormBloc& bloc, UserFormEmitter emit) {
    const UserFormState start = emit.state();
    // Options are loaded for masters only, and just once: held options or a running load end the
    // call. After a failure the list is still empty, so the event can be sent again.
    if (start.userType != kMaster || !start.exchangeSettingOptions.isEmpty() || start.isLoadingExchangeSettingOptions)
        co_return;
    tradingChange(emit, [](UserFormState& n) { n.isLoadingExchangeSettingOptions = true; });
    auto service = bloc.services().exchangeSettings;
    // The result starts as a failure, so an unset service ends in the same error path as a failed
    // request.
    Result<QList<ExchangeSettingOption>> options = UnknownFailure(QString());
    if (service)
        options = co_await service();
    if (!emit.isActive())
        co_return;
    tradingChange(emit, [&](UserFormState& n) {
        n.isLoadingExchangeSettingOptions = false;
        if (options.isFailure()) {
            n.error = failureText(options.failure(), kTradingSettingsLoadFailed);
            return;
        }
        n.exchangeSettingOptions = options.value();
        // A named copy: the keys are a member of the table, which a temporary would take along.
        const TextMapMap defaults = UserFormState::defaultExchangeSettingTableData();
        // Only missing rows are added, as empty ones. Rows with values typed or loaded before the
        // options arrived keep them.
        for (const QString& name : defaults.keys())
            if (!n.exchangeSettingTableData.contains(name))
                n.exchangeSettingTableData.insert(name, TextMap{});
        for (const ExchangeSettingOption& option : n.exchangeSettingOptions)
            if (!n.exchangeSettingTableData.contains(option.name))
                n.exchangeSettingTableData.insert(option.name, TextMap{});
        // Defaults come last, when the default names and the loaded options all have rows, and
        // only for allowed non-binary exchanges.
        n.exchangeSettingTableData = ExchangeSettingDefaults::applyForAllowedExchanges(
            TsGetters::nonBinaryAllowedExchangeNames(n), n.exchangeSettingTableData);
    });
}

void UserFormTradingSteps::onBulkApplyExchangeSettings(const UserFormEmitter& emit,
                                                       const BulkApplyExchangeTableSettingsEvent& event) {
    const UserFormState state = emit.state();
    // Targets come from the parent-settings helper and not straight from the ticked set, so the
    // same rule decides the rows here and in the preselection after a load.
    const TextSet targets = ParentExchangeSettingsUtil::selectedRowsWithParentSettings(state);
    if (targets.isEmpty())
        return;
    const QString profit = event.profitSquareOff.trimmed();
    const QString time = event.timeRestriction.trimmed();
    // Either value may be left blank and is then not applied. With both blank there is nothing to
    // do, and no error is shown.
    if (profit.isEmpty() && time.isEmpty())
        return;
    // Only the error is set on this path and the table stays as it was. Each use returns at once,
    // so no row is changed after a refused value.
    const auto fail = [&](const QString& message) {
        emit(state.copyWith([&](UserFormState& n) { n.error = tradingErrorText(message); }));
    };
    if (!profit.isEmpty() && !UserFormExchangeSettingsRules::isValidMinutes(profit))
        return fail(QStringLiteral("Profit square off must be between 0 and 60 minutes."));
    if (!time.isEmpty() && !UserFormExchangeSettingsRules::isValidMinutes(time))
        return fail(QStringLiteral("Time restriction must be between 0 and 60 minutes."));
    // A blank value is passed as no value, so the plan does not judge rows by something that will
    // not be written.
    const ExchangeBulkApplyPlan plan = ParentExchangeSettingsUtil::planBulkApply(
        targets, profit.isEmpty() ? std::nullopt : std::optional<QString>(profit), state,
        time.isEmpty() ? std::nullopt : std::optional<QString>(time));
    if (plan.rows.isEmpty())
        return fail(plan.message.value_or(QStringLiteral("No selected exchange can take this value.")));
    // Rows and message are set in one emit. A plan can have both, when some exchanges take the
    // value and others do not: the accepted rows change and the message is shown too.
    emit(state.copyWith([&](UserFormState& n) {
        for (const QString& name : plan.rows) {
            TextMap row = n.exchangeSettingTableData.value(name);
            if (!profit.isEmpty())
                row.insert(QStringLiteral("profitSquareOff"), profit);
            if (!time.isEmpty())
                row.insert(QStringLiteral("timeRestriction"), time);
            n.exchangeSettingTableData.insert(name, row);
        }
        if (plan.message)
            n.error = tradingErrorText(*plan.message);
    }));
}

QCoro::Task<bool> UserFormTradingSteps::persistExchangeSettings(UserFormBloc& bloc, UserFormEmitter emit, bool advance,
                                                                bool requireValid) {
    // The parent's limits must be held before the settings are validated, so this comes first. The
    // state is read only after this wait, so the checks below see what the load brought in.
    const std::optional<QString> refused = co_await bloc.ensureParentConstraintsLoaded(emit);
    if (!emit.isActive())
        co_return false;
    if (refused) {
        bloc.emitError(emit, *refused);
        co_return false;
    }
    const UserFormState state = emit.state();
    if (!state.isEditMode && isBlank(state.draftId)) {
        bloc.emitError(emit, kDraftNotReady);
        co_return false;
    }
    // Arriving options still add rows and defaults to the table, so a save at this point could
    // send an incomplete one.
    if (state.isLoadingExchangeSettingOptions) {
        bloc.emitError(emit, kTradingSettingsLoadFailed);
        co_return false;
    }
    if (requireValid) {
        if (const std::optional<QString> problem = UserFormExchangeSettingsRules::validate(state)) {
            bloc.emitError(emit, *problem);
            co_return false;
        }
    } else if (UserFormExchangeSettingsRules::request(state).exchanges.isEmpty()) {
        co_return true;
    }
    const UserFormServices& s = bloc.services();
    co_return co_await writeSection(bloc, emit, s.saveUserCreateDraftExchangeSettings,
                                    s.updateUserDetailsMasterExchangeSettings, advance);
}

QCoro::Task<> UserFormTradingSteps::saveExchangeSettingsStep(UserFormBloc& bloc, UserFormEmitter emit) {
    if (!emit.state().isEditMode) {
        // The settings follow the allowed exchanges: those are written first.
        const bool allowed = co_await persistExchangeAllow(bloc, emit, true);
        if (!allowed || !emit.isActive())
            co_return;
    }
    co_await persistExchangeSettings(bloc, emit, true, true);
}

QCoro::Task<bool> UserFormTradingSteps::persistExchangeSectionsBeforeLeave(UserFormBloc& bloc, UserFormEmitter emit) {
    // Both flags are false: nothing is validated and the step does not move. The exchanges still
    // go first, and a failed write keeps the settings from being sent and is reported to the
    // caller.
    const bool allowed = co_await persistExchangeAllow(bloc, emit, false);
    if (!allowed || !emit.isActive())
        co_return false;
    co_return co_await persistExchangeSettings(bloc, emit, false, false);
}

// ---- spread --------------------------------------------------------------------------------

QCoro::Task<> UserFormTradingSteps::importSpread(UserFormBloc& bloc, UserFormEmitter emit, QString exchange) {
    // The exchange name is a by-value parameter, so it outlives the suspensions below. One import
    // runs at a time: while an exchange is marked as importing, another request is ignored.
    const UserFormState state = emit.state();
    if (state.importingSpreadExchange)
        co_return;
    // A path may come back from an offline record: only an existing CSV file is sent.
    const QString path = state.spreadSettingFiles.value(exchange).trimmed();
    // The path is trimmed before the checks, and the ending is compared without regard to case, so
    // "rates.CSV" is accepted. A folder with such a name fails the file test.
    const QFileInfo file(path);
    if (path.isEmpty() || !path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) || !file.isFile()) {
        bloc.emitError(emit, kTradingPickCsv);
        co_return;
    }
    tradingChange(emit, [&](UserFormState& n) { n.importingSpreadExchange = exchange; });
    Result<qint64> saved = qint64(0);
    std::optional<UserCreateDraft> returned;
    std::optional<QList<SpreadSettingsSymbolPayload>> rereadSpreadRows;
    if (state.isEditMode) {
        const std::optional<QString> userId = UserFormBloc::editProfileUserId(state);
        if (!userId) {
            bloc.emitError(emit, kDraftNotReady);
            co_return;
        }
        // An unset import service is turned into a failure result, so it is reported like a
        // refused import and does not end silently.
        if (!m_services.importUserSpreadCsv)
            saved = Result<qint64>(UnknownFailure(QString()));
        else
            saved = co_await m_services.importUserSpreadCsv(*userId, exchange, path);
        // The rows are read again from the server: Next writes the Master's rows back as its spread
        // section, and the rows held since the wizard opened would undo what was just imported.
        if (saved.isOk() && emit.isActive() && bloc.services().getUserDetailsForEdit) {
            // This second read is a bonus to the import. If it fails, the import still counts as
            // done and the rows held so far stay.
            Result<std::optional<UserDetailsForEdit>> reread =
                co_await bloc.services().getUserDetailsForEdit(*userId, true);
            if (reread.isOk() && reread.value())
                rereadSpreadRows = user_form::spreadRowsOf(reread.value()->details.sections.spreadSettings);
        }
    } else {
        if (isBlank(state.draftId)) {
            bloc.emitError(emit, kDraftNotReady);
            co_return;
        }
        if (!m_services.importDraftSpreadCsv) {
            saved = Result<qint64>(UnknownFailure(QString()));
        } else {
            Result<SpreadSettingsImportResult> imported =
                co_await m_services.importDraftSpreadCsv(*state.draftId, exchange, path);
            // The draft import returns a count and a draft. The count goes into the result shared
            // with the edit path, and the draft is kept aside for the state change below.
            saved = imported.isOk() ? Result<qint64>(imported.value().savedCount) : Result<qint64>(imported.failure());
            if (imported.isOk())
                returned = imported.value().draft;
        }
    }
    if (!emit.isActive())
        co_return;
    // Everything is applied in one change to the current state, so the import mark, the rows and
    // the message appear together. On failure only the mark is cleared and the error set, and the
    // exchange is not listed as imported.
    tradingChange(emit, [&](UserFormState& n) {
        n.importingSpreadExchange.reset();
        if (saved.isFailure()) {
            n.error = failureText(saved.failure(), kSomethingWentWrong);
            return;
        }
        n.importedSpreadExchanges.insert(exchange);
        if (rereadSpreadRows)
            n.spreadSettingSymbols = *rereadSpreadRows;
        // The draft the server returns is the one the wizard goes on with.
        if (returned) {
            // A returned draft with a blank id does not replace the id in use, since later saves
            // refuse a blank draft id. Its step and preview are still taken over.
            if (!returned->id.trimmed().isEmpty())
                n.draftId = returned->id;
            n.currentDraftStep = returned->currentStep;
            n.draftPreview = *returned;
        }
        // The wording follows the count: 1 gives "Imported 1 symbol", while 0 and 12 give
        // "symbols". An import that stored nothing still counts as a success here.
        const qint64 count = saved.value();
        n.spreadImportSuccessMessage = QStringLiteral("Imported %1 %2 for %3.")
                                           .arg(count)
                                           .arg(count == 1 ? QStringLiteral("symbol") : QStringLiteral("symbols"))
                                           .arg(exchange);
    });
}

} // namespace brakenvale
