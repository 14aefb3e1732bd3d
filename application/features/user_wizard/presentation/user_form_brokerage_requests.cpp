// The brokerage, equity and broker-fee request bodies, read from a wizard state.
#include "core/utils/checked_number.h"
#include "core/utils/number_readers.h"
#include "features/user_wizard/presentation/user_form_brokerage_internal.h"

namespace brakenvale {

using namespace user_form;

namespace {

const QString kBrkNoBroker = QStringLiteral("Broker can't be empty.");

// An entered brokerage amount: trimmed, a number not below 0, rounded half away from zero.
std::optional<qint64> brkAmount(const QString& text) {
    const std::optional<double> value = realFromText(text);
    // Written as a negated >= so that NaN, which fails every comparison, is turned away together
    // with the negatives; a plain "below 0" test would let it through to the rounding.
    if (!value || !(*value >= 0))
        return std::nullopt;
    return checkedRoundedNumber(*value);
}

// Strict reading of a base-10 whole number, used for symbol ids and the interest start day. " 42 "
// gives 42; an empty text, "12.5" or a number too large for 64 bits gives nothing. Zero and
// negative numbers do pass, so a caller that needs a lower bound has to test it.
std::optional<qint64> brkWhole(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// A missing text is read as an empty one, and zero does not count as positive, so a side with a
// brokerage of 0 is treated like a side without one.
bool brkPositive(const std::optional<QString>& text) {
    const std::optional<double> value = realFromText(text.value_or(QString()));
    return value && *value > 0;
}

// Null both when the exchange has no setting and when its setting is of another market kind, so
// callers test the pointer before they read the id.
const TradeSetting* brkEquitySetting(const UserFormState& state, const QString& exchange) {
    const TradeSetting* setting = BrkExchanges::tradeSettingForExchange(state, exchange);
    return setting && setting->marketKind.trimmed().toUpper() == u"EQUITY" ? setting : nullptr;
}

// The exchanges the brokerage step applied (by exchange or by one of its symbols) that the user
// may trade and that are not equity ones, each once by its id, in the applied order.
QList<QPair<QString, qint64>> brkAppliedExchanges(const UserFormState& state) {
    // Exchanges applied as a whole come first, then those known only through an applied symbol. A
    // name found in both places is listed once, and this order becomes the order of the payloads.
    QStringList names = state.appliedBrokerageExchanges.values();
    for (const QString& name : state.appliedBrokerageSymbols.keys())
        if (!names.contains(name))
            names.append(name);
    QList<QPair<QString, qint64>> out;
    // Ids are tracked apart from names because two names may resolve to the same id. If A and B
    // both give 7, only {A, 7} is returned, and the body is then filled from what the state holds
    // under A.
    QList<qint64> used;
    for (const QString& name : names) {
        // Equity names are left out here because brokerage() appends them itself from
        // equityBrokerage(); without this test they could be sent twice.
        if (!BrkGetters::matchesAllowedExchangeName(state, name) ||
            BrokerageFloorRules::isEquityExchangeName(state, name))
            continue;
        const std::optional<qint64> id = BrkExchanges::exchangeIdForName(state, name);
        if (!id || *id < 1 || used.contains(*id))
            continue;
        used.append(*id);
        out.append({name, *id});
    }
    return out;
}

} // namespace

// The starting list of both equity bodies. It tells only what the user may trade; whether the
// exchange was applied is tested by the callers against appliedEquityExchanges.
QStringList UserFormBrokerageRequests::allowedEquityExchanges(const UserFormState& state) {
    QStringList out;
    for (const QString& name : BrkExchanges::nonBinaryAllowedExchangeNames(state))
        if (BrokerageFloorRules::isEquityExchangeName(state, name))
            out.append(name);
    return out;
}

// Stops at the first exchange that is not an equity one; an empty list of allowed exchanges gives
// false.
bool UserFormBrokerageRequests::hasAllowedNonEquityExchange(const UserFormState& state) {
    for (const QString& name : BrkExchanges::nonBinaryAllowedExchangeNames(state))
        if (!BrokerageFloorRules::isEquityExchangeName(state, name))
            return true;
    return false;
}

// Goes through the same filter as brokerage(), so the ids match the non-equity payloads of that
// body in content and order.
QList<qint64> UserFormBrokerageRequests::appliedExchangeIds(const UserFormState& state) {
    QList<qint64> out;
    for (const QPair<QString, qint64>& exchange : brkAppliedExchanges(state))
        out.append(exchange.second);
    return out;
}

// Settles the amounts and the brokerage type of each applied exchange, turns them into payload
// values, then does the same for its applied symbols. The equity exchanges are built separately
// and added last.
BrokerageSettingsSectionRequest UserFormBrokerageRequests::brokerage(const UserFormState& state) {
    BrokerageSettingsSectionRequest out;
    const bool client = BrkGetters::isClientBrokerageFlow(state);
    for (const auto& [name, exchangeId] : brkAppliedExchanges(state)) {
        const std::optional<qint64> id = exchangeId;
        const BrokerageData row = state.brokerageData.value(name);
        // In the client flow the amounts come from the getters' effective values, otherwise
        // straight from the typed row. The later steps use only these two texts, so both flows
        // share the rest of the loop.
        const QString turnover = client ? BrkGetters::effectiveBrokerageTurnoverForSave(state, name) : row.turnoverWise;
        const QString lot = client ? BrkGetters::effectiveBrokerageLotForSave(state, name) : row.symbolWiseBrk;
        const TradeSetting* setting = BrkExchanges::tradeSettingForExchange(state, name);
        // The parent's type for this exchange comes first; the setting's own type stands in only
        // when the parent's is blank.
        std::optional<QString> parentType = BrkGetters::parentSourceBrokerageTypeForExchangeId(state, *id);
        if (isBlank(parentType) && setting)
            parentType = setting->brokerageType;
        const QString source = BrkUtil::toDraftBrokerageType(parentType);
        QString type;
        // A trade setting decides the type even in the client flow. Only without one does a
        // client's type depend on the view mode and the amounts, and any other user takes the
        // source type.
        if (setting)
            type = BrokerageFloorRules::exchangeBrokerageTypeForPayload(state, *setting);
        else if (client)
            type = BrkUtil::resolveClientExchangeBrokerageType(state.brokerageViewMode, lot, source, source, turnover);
        else
            type = source;
        // The exchange's values are worked out with the state-wide symbolWiseBrk and
        // exchangeWiseBrk at hand; the symbols below pass empty ones, so these two never reach a
        // symbol's amounts.
        const DraftBrokerageValues values =
            BrkUtil::draftPayloadValues(type, lot, turnover, state.symbolWiseBrk, state.exchangeWiseBrk);
        BrokerageSettingsExchangePayload payload;
        payload.exchangeId = *id;
        payload.brokerageType = type;
        payload.sourceBrokerageType = source;
        payload.brokeragePerCr = values.turnover;
        payload.brokeragePerLot = values.lot;
        // Symbols are keyed by their id as text; a key that is not a whole number cannot be sent
        // and is skipped.
        for (const QString& key : state.appliedBrokerageSymbols.value(name)) {
            const std::optional<qint64> symbolId = brkWhole(key);
            if (!symbolId)
                continue;
            const TextMap turnovers = state.symbolBrokerageData.value(name);
            const TextMap lots = state.symbolLotBrokerageData.value(name);
            // Each side falls back to the exchange's text on its own. With turnover "500" and lot
            // "20" on the exchange and only turnover "300" on the symbol, "300" and "20" are
            // passed on. The test is for the key, not for an empty text, so a side stored as empty
            // stays empty.
            const DraftBrokerageValues own =
                BrkUtil::draftPayloadValues(type, lots.contains(key) ? lots.value(key) : lot,
                                            turnovers.contains(key) ? turnovers.value(key) : turnover, {}, {});
            if (!own.turnover && !own.lot)
                continue;
            // The values are positional: id, type, turnover, lot, then intraday and carry-forward,
            // which only the equity bodies fill.
            payload.symbols.append({*symbolId, type, own.turnover, own.lot, std::nullopt, std::nullopt});
        }
        // Added even when both amounts are empty, unlike in equityBrokerage(), so each applied
        // exchange still sends its type.
        out.exchanges.append(payload);
    }
    // Both lists are split by isEquityExchangeName, so no exchange name can appear in both.
    out.exchanges.append(equityBrokerage(state));
    return out;
}

// Equity brokerage has an intraday and a carry-forward amount and goes out as turnover-wise,
// whatever type the setting names.
QList<BrokerageSettingsExchangePayload> UserFormBrokerageRequests::equityBrokerage(const UserFormState& state) {
    QList<BrokerageSettingsExchangePayload> out;
    const QString turnover = QStringLiteral("TURNOVER_WISE");
    for (const QString& name : allowedEquityExchanges(state)) {
        const TradeSetting* setting = brkEquitySetting(state, name);
        // Being allowed is not enough: the exchange must also have an equity setting with an id of
        // at least 1 and have been applied in the wizard.
        if (!setting || setting->exchangeId < 1 || !state.appliedEquityExchanges.contains(name))
            continue;
        const EquitySettingValues values = state.equityExchangeData.value(name);
        const std::optional<qint64> intraday = brkAmount(values.intradayPerCr);
        const std::optional<qint64> carry = brkAmount(values.carryForwardPerCr);
        BrokerageSettingsExchangePayload payload;
        payload.exchangeId = setting->exchangeId;
        payload.brokerageType = turnover;
        payload.sourceBrokerageType = turnover;
        // The general amount is the intraday one, or the carry-forward one when no intraday amount
        // was entered. An intraday of 0 counts as entered: 0 and 300 give 0, while empty and 300
        // give 300.
        payload.brokeragePerCr = intraday ? intraday : carry;
        payload.intradayPerCr = intraday;
        payload.carryForwardPerCr = carry;
        const OrderedMap<QString, EquitySettingValues> symbols = state.equitySymbolData.value(name);
        for (const QString& key : state.appliedEquitySymbols.value(name)) {
            const std::optional<qint64> symbolId = brkWhole(key);
            if (!symbolId)
                continue;
            const EquitySettingValues own = symbols.value(key);
            std::optional<qint64> h = brkAmount(own.intradayPerCr);
            const std::optional<qint64> m = brkAmount(own.carryForwardPerCr);
            // A symbol without an amount of its own would only repeat the exchange's, so it is not
            // sent.
            if (!h && !m)
                continue;
            // The side the symbol lacks is taken from the exchange. With 500 and 300 on the
            // exchange and only a carry-forward of 200 on the symbol, the symbol is sent with 500
            // and 200.
            if (!h)
                h = intraday;
            payload.symbols.append({*symbolId, turnover, h, std::nullopt, h, m ? m : carry});
        }
        // One symbol with its own amount is enough to keep an exchange that has none itself.
        if (!intraday && !carry && payload.symbols.isEmpty())
            continue;
        out.append(payload);
    }
    return out;
}

// Sends interest together with the margins that go with it. The exchanges pass the same gate as in
// equityBrokerage(), but one without any interest input is dropped at the end, margins included.
UpdateUserTradeSettingsSectionRequest UserFormBrokerageRequests::equityTradeSettings(const UserFormState& state) {
    UpdateUserTradeSettingsSectionRequest out;
    for (const QString& name : allowedEquityExchanges(state)) {
        const TradeSetting* setting = brkEquitySetting(state, name);
        if (!setting || setting->exchangeId < 1 || !state.appliedEquityExchanges.contains(name))
            continue;
        const EquitySettingValues values = state.equityExchangeData.value(name);
        UpdateUserTradeSettingsExchangePayload payload;
        payload.exchangeId = setting->exchangeId;
        // Margins saved with the user (or its draft) go back as they were, whatever their type;
        // without them, the catalogue's margins of the type it names.
        const TextMap seed = state.equityTradeMarginSeed.value(setting->exchange);
        // The seed is looked up by the setting's exchange name, not by the wizard's. A missing
        // seed reads as an empty map, so its blank margin type leads to the catalogue branch.
        const QString seededType = seed.value(QStringLiteral("margin_type")).trimmed().toUpper();
        if (!seededType.isEmpty()) {
            payload.marginType = seededType;
            payload.marginPct = realFromText(seed.value(QStringLiteral("margin_pct")));
            payload.marginAmt = realFromText(seed.value(QStringLiteral("margin_amt")));
            payload.cfMarginPct = realFromText(seed.value(QStringLiteral("cf_margin_pct")));
            payload.cfMarginAmt = realFromText(seed.value(QStringLiteral("cf_margin_amt")));
        } else {
            // The round trip through fromApi and toApi brings the catalogue's spelling to the
            // API's own; when that yields nothing, PERCENTAGE is used.
            payload.marginType = trade_settings::TradeMarginTypeLabels::toApi(
                                     trade_settings::TradeMarginTypeLabels::fromApi(setting->marginType))
                                     .value_or(QStringLiteral("PERCENTAGE"));
            // Both tests work by exclusion: PERCENTAGE sends only the percentages, AMOUNT only the
            // amounts, and any other type sends both pairs.
            if (payload.marginType != u"AMOUNT") {
                payload.marginPct = realFromText(setting->intMarginPercentage.value_or(QString()));
                payload.cfMarginPct = realFromText(setting->cfMarginPercentage.value_or(QString()));
            }
            if (payload.marginType != u"PERCENTAGE") {
                payload.marginAmt = realFromText(setting->intMarginAmt.value_or(QString()));
                payload.cfMarginAmt = realFromText(setting->cfMarginAmt.value_or(QString()));
            }
        }
        payload.interestPctPerAnnum = realFromText(values.interestPct);
        payload.interestStartDay = brkWhole(values.interestStartDay);
        const OrderedMap<QString, EquitySettingValues> symbols = state.equitySymbolData.value(name);
        for (const QString& key : state.appliedEquitySymbols.value(name)) {
            const std::optional<qint64> symbolId = brkWhole(key);
            const EquitySettingValues own = symbols.value(key);
            // One of the two interest fields is enough. The other is not filled from the exchange,
            // unlike a symbol's missing brokerage side.
            if (!symbolId || (own.interestPct.trimmed().isEmpty() && own.interestStartDay.trimmed().isEmpty()))
                continue;
            payload.symbols.append(
                {*symbolId, {}, {}, {}, {}, realFromText(own.interestPct), brkWhole(own.interestStartDay)});
        }
        if (values.interestPct.trimmed().isEmpty() && values.interestStartDay.trimmed().isEmpty() &&
            payload.symbols.isEmpty())
            continue;
        out.exchanges.append(payload);
    }
    return out;
}

// Returns the first problem found, the broker before the fees, or nothing when the fees can be
// sent.
std::optional<QString> UserFormBrokerageRequests::brokerFeesError(const UserFormState& state) {
    bool ok = false;
    // The conversion on the left sets ok before the right side reads it, so the two operands must
    // keep this order.
    if (state.brokerUserId.trimmed().toLongLong(&ok) < 1 || !ok)
        return kBrkNoBroker;
    // A fee is optional: a blank one passes, as does "0", while "-1" or a text that is not a
    // number fails.
    const auto badFee = [](const QString& text) {
        if (text.trimmed().isEmpty())
            return false;
        const std::optional<double> value = realFromText(text);
        return !value || *value < 0;
    };
    for (const QString& exchange : state.appliedBrokerFeeExchanges) {
        const ClientBrokerFeeValues fees = state.brokerFeeExchangeData.value(exchange);
        if (badFee(fees.brokeragePct) || badFee(fees.brokerLotWise))
            return kBrkFillAll;
    }
    return std::nullopt;
}

ClientBrokerFeesSectionRequest UserFormBrokerageRequests::clientBrokerFees(const UserFormState& state) {
    ClientBrokerFeesSectionRequest out;
    bool ok = false;
    const qint64 broker = state.brokerUserId.trimmed().toLongLong(&ok);
    // An unreadable broker id is sent as 0 rather than refused here; brokerFeesError() is what
    // reports it.
    out.brokerUserId = ok ? broker : 0;
    // The exchanges with fees of their own, then those with fees only on some symbols.
    QStringList withFees = state.appliedBrokerFeeExchanges.values();
    // An exchange whose set of applied symbols is empty adds nothing.
    for (const QString& exchange : state.appliedBrokerFeeSymbols.keys())
        if (!state.appliedBrokerFeeSymbols.value(exchange).isEmpty() && !withFees.contains(exchange))
            withFees.append(exchange);
    // as_const keeps the loop from detaching the shared Qt list.
    for (const QString& exchange : std::as_const(withFees)) {
        const std::optional<qint64> id = BrkExchanges::exchangeIdForName(state, exchange);
        if (!id || *id < 1)
            continue;
        // A fee goes only on a side where the client itself pays brokerage.
        const BrokerageData row = state.brokerageData.value(exchange);
        // The typed row counts only outside the client flow; a client is judged by its effective
        // amounts alone. With "500" and "0" in the row of such another user, turnover holds by the
        // row while lot needs a positive effective amount.
        const bool turnover = brkPositive(BrkGetters::effectiveBrokerageTurnoverForSave(state, exchange)) ||
                              (!BrkGetters::isClientBrokerageFlow(state) && brkPositive(row.turnoverWise));
        const bool lot = brkPositive(BrkGetters::effectiveBrokerageLotForSave(state, exchange)) ||
                         (!BrkGetters::isClientBrokerageFlow(state) && brkPositive(row.symbolWiseBrk));
        if (!turnover && !lot)
            continue;
        // An exchange listed only for its symbols gets empty fees, so values still stored for it
        // but no longer applied are not sent.
        const ClientBrokerFeeValues fees = state.appliedBrokerFeeExchanges.contains(exchange)
                                               ? state.brokerFeeExchangeData.value(exchange)
                                               : ClientBrokerFeeValues{};
        ClientBrokerFeesExchangePayload payload;
        payload.exchangeId = *id;
        payload.includeTurnoverFields = turnover;
        payload.includeLotFields = lot;
        ClientBrokerFeeValuesPayload values;
        // A blank fee stays unset instead of turning into 0; a typed one is sent as trimmed text.
        if (!fees.brokeragePct.trimmed().isEmpty())
            values.brokerPerCr = fees.brokeragePct.trimmed();
        if (!fees.brokerLotWise.trimmed().isEmpty())
            values.brokerPerLot = fees.brokerLotWise.trimmed();
        payload.fees = values;
        // Fees typed per symbol go with the exchange.
        const OrderedMap<QString, ClientBrokerFeeValues> symbolFees = state.brokerFeeSymbolData.value(exchange);
        for (const QString& key : state.appliedBrokerFeeSymbols.value(exchange)) {
            const std::optional<qint64> symbolId = brkWhole(key);
            if (!symbolId)
                continue;
            const ClientBrokerFeeValues own = symbolFees.value(key);
            ClientBrokerFeeValuesPayload ownValues;
            if (!own.brokeragePct.trimmed().isEmpty())
                ownValues.brokerPerCr = own.brokeragePct.trimmed();
            if (!own.brokerLotWise.trimmed().isEmpty())
                ownValues.brokerPerLot = own.brokerLotWise.trimmed();
            // Symbols share the exchange's turnover and lot flags but not its fees: a blank fee on
            // a symbol stays unset.
            payload.symbols.append({*symbolId, ownValues, turnover, lot});
        }
        out.exchanges.append(payload);
    }
    return out;
}

} // namespace brakenvale
