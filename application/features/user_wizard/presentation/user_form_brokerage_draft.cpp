// The wizard's brokerage from a returned draft: the exchanges' amounts and applied marks per
// view mode, their symbols' amounts, and the equity values that fill empty fields.
#include "features/user_wizard/presentation/user_form_brokerage_internal.h"

#include "core/utils/input_formatters.h"
#include "features/users/domain/user_create_draft_brokerage.h"

namespace brakenvale {

using namespace user_form;

namespace {

// The exchange name of an id: from the trade settings, the allowed and offered exchanges, the
// exchange-setting options; empty when none names it.
QString brkExchangeNameForId(const UserFormState& state, qint64 id) {
    // The sources are tried in order and the first name that is not blank wins. A row with the
    // right id but a blank name is passed over, so a later source can still name the exchange.
    for (const TradeSetting& setting : state.brokerageTradeSettings)
        if (setting.exchangeId == id && !setting.exchange.trimmed().isEmpty())
            return setting.exchange.trimmed();
    // The allow items hold their id as text, so the number is compared in decimal form: 7 matches
    // "7" and " 7 ", but not "07".
    const QString key = QString::number(id);
    for (const QList<ExchangeAllowItem>& items :
         {state.confirmedAllowedExchanges, BrkExchanges::resolveAllowedExchangeItems(state), state.exchangeAllowItems,
          BrkExchanges::resolvedExchangeItems(state)})
        for (const ExchangeAllowItem& item : items)
            if (item.exchangeId.trimmed() == key && !item.exchangeName.trimmed().isEmpty())
                return item.exchangeName.trimmed();
    for (const ExchangeSettingOption& option : state.exchangeSettingOptions)
        if (option.id == id && !option.name.trimmed().isEmpty())
            return option.name.trimmed();
    // Callers take the empty name as a sign to skip the exchange, because the form's maps are
    // keyed by name.
    return QString();
}

QList<DraftBrokerageExchange> brkDraftExchanges(const UserFormState& state, const QString& section) {
    // The optional may only be read when it holds a draft; without one the callers get an empty
    // list and lay nothing on the state.
    return state.draftPreview ? draftBrokerageExchanges(*state.draftPreview, section) : QList<DraftBrokerageExchange>();
}

// Merges incoming equity values into empty fields only; false when nothing came in.
bool brkMergeEquity(EquitySettingValues& into, const EquitySettingValues& incoming) {
    // A field of spaces counts as empty, and an empty incoming value changes nothing. With "8"
    // coming in, "" becomes "8" and "5" stays "5".
    const auto fill = [](QString& field, const QString& value) {
        if (!value.isEmpty() && field.trimmed().isEmpty())
            field = value;
    };
    // The answer tells whether anything came in, not whether a field changed. Values that meet
    // only filled fields still return true, and the caller then marks the exchange or symbol as
    // applied.
    if (incoming == EquitySettingValues{})
        return false;
    fill(into.intradayPerCr, incoming.intradayPerCr);
    fill(into.carryForwardPerCr, incoming.carryForwardPerCr);
    fill(into.interestPct, incoming.interestPct);
    fill(into.interestStartDay, incoming.interestStartDay);
    return true;
}

// Equity values of a returned draft fill what is still empty, exchange and symbol alike.
UserFormState brkSeedDraftEquity(const UserFormState& state, const QList<DraftBrokerageExchange>& brokerage,
                                 const QList<DraftBrokerageExchange>& trade) {
    if (brokerage.isEmpty() && trade.isEmpty())
        return state;
    UserFormState next = state;
    // Reads and writes `next`, so the trade pass builds on what the brokerage pass has already
    // filled in for the same exchange.
    const auto visit = [&](const DraftBrokerageExchange& exchange, bool tradeMap) {
        const QString name = exchange.exchangeId ? brkExchangeNameForId(next, *exchange.exchangeId) : QString();
        if (name.isEmpty())
            return;
        const auto valuesOf = [&](const DraftBrokerageAmounts& amounts) {
            EquitySettingValues v;
            // Each section gives only its own half of the values: trade settings the interest,
            // brokerage settings the intraday and carry-forward amounts. The other half stays
            // empty, and the merge then leaves those fields alone.
            if (tradeMap) {
                // A missing percentage stays empty text instead of being formatted as a number, so
                // it does not fill the field.
                if (amounts.interestPctPerAnnum)
                    v.interestPct = BrokerageSettingsInputFormatters::formatInterestPercent(
                        amounts.interestPctPerAnnum->toDouble());
                v.interestStartDay = amounts.interestStartDay.value_or(QString());
            } else {
                v.intradayPerCr = amounts.intradayPerCr.value_or(QString());
                v.carryForwardPerCr = amounts.carryForwardPerCr.value_or(QString());
            }
            return v;
        };
        // The saved margins of the exchange go back with its next equity save.
        if (tradeMap && !exchange.marginType.isEmpty()) {
            // Unlike the equity values, this seed replaces one already held under the name. It is
            // written only when the draft gives a margin type.
            TextMap seed{{QStringLiteral("margin_type"), exchange.marginType}};
            seed.insert(QStringLiteral("margin_pct"), exchange.marginPct);
            seed.insert(QStringLiteral("margin_amt"), exchange.marginAmt);
            seed.insert(QStringLiteral("cf_margin_pct"), exchange.cfMarginPct);
            seed.insert(QStringLiteral("cf_margin_amt"), exchange.cfMarginAmt);
            next.equityTradeMarginSeed.insert(name, seed);
        }
        EquitySettingValues values = next.equityExchangeData.value(name);
        if (brkMergeEquity(values, valuesOf(exchange.amounts))) {
            next.equityExchangeData.insert(name, values);
            next.appliedEquityExchanges.insert(name);
        }
        // value() hands out a copy, so a changed inner map has to be put back under the exchange
        // name. Reading it again for each symbol keeps what the previous round stored.
        for (const DraftBrokerageSymbol& symbol : exchange.symbols) {
            OrderedMap<QString, EquitySettingValues> symbols = next.equitySymbolData.value(name);
            EquitySettingValues symbolValues = symbols.value(symbol.key);
            if (!brkMergeEquity(symbolValues, valuesOf(symbol.amounts)))
                continue;
            symbols.insert(symbol.key, symbolValues);
            next.equitySymbolData.insert(name, symbols);
            TextSet applied = next.appliedEquitySymbols.value(name);
            applied.insert(symbol.key);
            next.appliedEquitySymbols.insert(name, applied);
        }
    };
    for (const DraftBrokerageExchange& exchange : brokerage)
        visit(exchange, false);
    for (const DraftBrokerageExchange& exchange : trade)
        visit(exchange, true);
    return next;
}

} // namespace

namespace user_form {

// Every per-mode applied exchange is in the applied set.
UserFormState brkAppliedSynced(const UserFormState& state) {
    // Starts from the set already held and only adds to it: {A} with B marked under "Lot Wise"
    // becomes {A, B}. A name that no mode holds stays applied.
    TextSet all = state.appliedBrokerageExchanges;
    for (const QString& mode : state.appliedBrokerageExchangesByViewMode.keys())
        for (const QString& name : *state.appliedBrokerageExchangesByViewMode.find(mode))
            all.insert(name);
    if (all == state.appliedBrokerageExchanges)
        return state;
    UserFormState next = state;
    next.appliedBrokerageExchanges = all;
    return next;
}

// The brokerage a returned draft holds, laid on the state: each named exchange's amounts and
// its applied marks under the modes its type names (a Master's single mode leaves the other),
// and its symbols' amounts; then the equity values it holds fill empty fields.
UserFormState withDraftBrokerageApplied(const UserFormState& state) {
    // The draft is read from state.draftPreview, so it has to be in place before the call;
    // withDraftBrokerage puts one there for the length of this call.
    const QList<DraftBrokerageExchange> maps = brkDraftExchanges(state, QStringLiteral("brokerage_settings"));
    // The equity values are seeded before the check for an empty brokerage section, so a draft
    // that holds only trade settings still fills them.
    UserFormState next = brkSeedDraftEquity(state, maps, brkDraftExchanges(state, QStringLiteral("trade_settings")));
    if (maps.isEmpty())
        return next;
    const bool client = BrkGetters::isClientBrokerageFlow(next);
    const QString kTurnoverMode = QStringLiteral("Turnover Wise");
    const QString kLotMode = QStringLiteral("Lot Wise");
    const QString kBothMode = QStringLiteral("Both");
    for (const DraftBrokerageExchange& map : maps) {
        const QString name = map.exchangeId ? brkExchangeNameForId(next, *map.exchangeId) : QString();
        if (name.isEmpty())
            continue;
        const QString& type = map.brokerageType;
        const QString label = BrkUtil::draftBrokerageTypeLabel(type, next.brokerageViewMode, map.sourceBrokerageType);
        // The row already held is the starting point, so an amount the draft does not give stays
        // as it was. A new row starts with both amounts empty.
        BrokerageData row = next.brokerageData.contains(name) ? next.brokerageData.value(name)
                                                              : BrokerageData{name, label, QString(), QString()};
        row.brokerageType = label;
        // Here the draft's amount replaces a held one, unlike the equity values, which fill only
        // empty fields.
        if (map.amounts.brokeragePerCr)
            row.turnoverWise = *map.amounts.brokeragePerCr;
        if (map.amounts.brokeragePerLot)
            row.symbolWiseBrk = *map.amounts.brokeragePerLot;
        // Outside the client flow a row keeps a single amount: a turnover label clears the lot
        // amount and a lot label the turnover amount. A label that matches neither leaves both.
        if (!client) {
            if (BrkUtil::matchesViewMode(label, kTurnoverMode))
                row.symbolWiseBrk.clear();
            else if (BrkUtil::matchesViewMode(label, kLotMode))
                row.turnoverWise.clear();
        }
        next.brokerageData.insert(name, row);
        // The marks follow the draft's type alone, while `label` above is also worked out from the
        // current view mode and the source type.
        const QString draftLabel = BrkUtil::apiTypeToLabel(BrkUtil::toDraftBrokerageType(type));
        // An exchange of type "Both" is marked under all three modes, so it shows as applied
        // whichever of them is open; another type is marked under its own mode only.
        const QStringList modes =
            draftLabel == kBothMode ? QStringList{kBothMode, kTurnoverMode, kLotMode} : QStringList{draftLabel};
        if (!client && (draftLabel == kTurnoverMode || draftLabel == kLotMode)) {
            const QString other = draftLabel == kTurnoverMode ? kLotMode : kTurnoverMode;
            // The mark under the other mode is removed by name match, since it may have been
            // stored with a different spelling.
            TextSet set = next.appliedBrokerageExchangesByViewMode.value(other);
            for (const QString& held : set.values())
                if (ExchangeNameRules::exchangeNamesMatch(held, name))
                    set.remove(held);
            next.appliedBrokerageExchangesByViewMode.insert(other, set);
        }
        for (const QString& mode : modes) {
            TextSet set = next.appliedBrokerageExchangesByViewMode.value(mode);
            set.insert(name);
            next.appliedBrokerageExchangesByViewMode.insert(mode, set);
        }
        next.appliedBrokerageExchanges.insert(name);
        TextSet symbols;
        // A symbol the draft lists is marked as applied even when it comes with neither amount;
        // only the amounts it does give are stored.
        for (const DraftBrokerageSymbol& symbol : map.symbols) {
            if (symbol.amounts.brokeragePerCr) {
                TextMap amounts = next.symbolBrokerageData.value(name);
                amounts.insert(symbol.key, *symbol.amounts.brokeragePerCr);
                next.symbolBrokerageData.insert(name, amounts);
            }
            if (symbol.amounts.brokeragePerLot) {
                TextMap amounts = next.symbolLotBrokerageData.value(name);
                amounts.insert(symbol.key, *symbol.amounts.brokeragePerLot);
                next.symbolLotBrokerageData.insert(name, amounts);
            }
            symbols.insert(symbol.key);
        }
        // Without listed symbols the marks held so far stay, and no empty set is stored. That
        // matters because saveBrokerageStep takes an empty set under a name as a reason not to
        // copy the exchange's amounts to its symbols.
        if (symbols.isEmpty())
            continue;
        TextSet applied = next.appliedBrokerageSymbols.value(name);
        for (const QString& key : symbols)
            applied.insert(key);
        next.appliedBrokerageSymbols.insert(name, applied);
        for (const QString& mode : modes) {
            TextSetMap byExchange = next.appliedBrokerageSymbolsByViewMode.value(mode);
            TextSet set = byExchange.value(name);
            for (const QString& key : symbols)
                set.insert(key);
            byExchange.insert(name, set);
            next.appliedBrokerageSymbolsByViewMode.insert(mode, byExchange);
        }
    }
    next = brkAppliedSynced(next);
    // The flat map is rebuilt and not added to, so a symbol mark that no mode holds falls away. X
    // with {a} under "Turnover Wise" and {b} under "Lot Wise" ends as X with {a, b}.
    if (client) {
        // A client's applied symbols are those of its modes.
        TextSetMap symbols;
        for (const QString& mode : next.appliedBrokerageSymbolsByViewMode.keys()) {
            const TextSetMap& byExchange = *next.appliedBrokerageSymbolsByViewMode.find(mode);
            for (const QString& exchange : byExchange.keys()) {
                TextSet set = symbols.value(exchange);
                for (const QString& key : *byExchange.find(exchange))
                    set.insert(key);
                symbols.insert(exchange, set);
            }
        }
        next.appliedBrokerageSymbols = symbols;
    }
    if (next.isEditMode)
        next = BrkGetters::withAppliedBrokerageExchangesSelected(next);
    return next;
}

} // namespace user_form

UserFormState UserFormTradingSteps::withDraftBrokerage(const UserFormState& state, const UserCreateDraft& draft) {
    // The draft is put in as the preview only while it is applied. The result gets the preview of
    // the state passed in, so the caller's own preview is not replaced.
    UserFormState carrying = state;
    carrying.draftPreview = draft;
    UserFormState next = withDraftBrokerageApplied(carrying);
    next.draftPreview = state.draftPreview;
    return next;
}

bool UserFormTradingSteps::brokerageUnchangedSince(const UserFormState& before, const UserFormState& now) {
    // Only amounts are compared. Applied marks, ticked rows and the view mode are not looked at,
    // so a change in those alone still answers true.
    return before.brokerageData == now.brokerageData && before.symbolBrokerageData == now.symbolBrokerageData &&
           before.symbolLotBrokerageData == now.symbolLotBrokerageData &&
           before.equityExchangeData == now.equityExchangeData && before.equitySymbolData == now.equitySymbolData;
}

} // namespace brakenvale
