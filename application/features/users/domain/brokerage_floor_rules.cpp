/*
 * Derives the least turnover and lot brokerage amounts for exchanges and symbols from trade
 * settings, the parent's values and the amounts entered on the exchange, and turns missing or too
 * low amounts into messages. The functions read the given state and leave it unchanged. A check
 * over the applied brokerage goes through the exchanges first and then their symbols, and stops at
 * the first error. Which side is checked follows from a label that comes from the applied mode or
 * from the brokerage type chosen for the payload, so the type functions at the end also steer the
 * amount checks.
 */
#include "features/users/domain/brokerage_floor_rules.h"

#include "features/users/domain/brokerage_view_modes.h"
#include "features/users/domain/user_form_exchange_getters.h"

namespace brakenvale {
namespace {

using BfrUtil = BrokerageTradeSettingsUtil;
using BfrGetters = UserFormStateBrokerageGetters;

// These three labels are compared exactly with what apiTypeToLabel and the view mode getters
// return. A label equal to none of them selects neither side, so the amounts under it would go
// unchecked.
const QString kBfrTurnover = QStringLiteral("Turnover Wise");
const QString kBfrLot = QStringLiteral("Lot Wise");
const QString kBfrBoth = QStringLiteral("Both");

// The member pointer picks the side, so turnover and lot share one rule for what counts as an
// entered floor. An exchange without a row gives no floor, not a floor of zero.
BrokerageFloorRules::OptNumber bfrEnteredFloor(const BrokerageData* row, const QString BrokerageData::*field) {
    if (!row)
        return std::nullopt;
    return BfrUtil::positiveBrokerageFloor(row->*field);
}

// Reads just the parent's value for this symbol, without falling back to the parent's exchange
// value. That fallback is made in BfrSymbolFloorContext::minFor.
std::optional<qint64> bfrParentSymbolValue(const UserFormState& state, const QString& exchange,
                                           const QString& symbolKey, bool lot) {
    const UserDetailsBrokerageSettingConstraint* parent =
        UserFormStateExchangeGetters::parentBrokerageForExchange(state, exchange);
    if (!parent)
        return std::nullopt;
    return lot ? parent->symbolBrokeragePerLot(symbolKey) : parent->symbolBrokeragePerCr(symbolKey);
}

// What the symbol floors of one exchange and side read, looked up once for all its symbols.
struct BfrSymbolFloorContext {
    bool lot = false;
    // This pointer and the parent below are borrowed, not owned, and either may be null. A context
    // is for use within one call, while the state it was built from is alive and unchanged.
    const TradeSetting* exchangeSetting = nullptr;
    const UserDetailsBrokerageSettingConstraint* parent = nullptr;
    // The parent's amount for the whole exchange, which stands in when the parent has none for the
    // symbol itself.
    std::optional<qint64> parentExchangeValue;
    // The amount typed for the exchange on this form. It takes part in a symbol's floor when the
    // parent has no value for that symbol.
    BrokerageFloorRules::OptNumber entered;

    BfrSymbolFloorContext(const UserFormState& state, const QString& exchange, bool lotSide) : lot(lotSide) {
        exchangeSetting = BfrGetters::tradeSettingForExchange(state, exchange);
        parent = UserFormStateExchangeGetters::parentBrokerageForExchange(state, exchange);
        parentExchangeValue = lot ? UserFormStateExchangeGetters::parentLotBrokerageValue(state, exchange)
                                  : UserFormStateExchangeGetters::parentTurnoverBrokerageValue(state, exchange);
        entered = lot ? BrokerageFloorRules::enteredExchangeLotFloor(state, exchange)
                      : BrokerageFloorRules::enteredExchangeTurnoverFloor(state, exchange);
    }

    // The parent value is an argument because minFor passes the parent's symbol value when there
    // is one and otherwise its exchange value.
    BrokerageFloorRules::OptNumber symbolFloor(const TradeSetting& symbol, std::optional<qint64> parentValue) const {
        return lot ? BfrUtil::effectiveSymbolLotMin(symbol, exchangeSetting, parentValue)
                   : BfrUtil::effectiveSymbolTurnoverMin(symbol, exchangeSetting, parentValue);
    }

    // `symbol` is the symbol's trade setting, null when it has none.
    BrokerageFloorRules::OptNumber minFor(const QString& symbolKey, const TradeSetting* symbol) const {
        // The parent's own symbol value takes precedence and ends the search: the entered exchange
        // amount is then left out. With a parent symbol value of 50, an entered exchange amount of
        // 80 and no symbol setting, the result is 50.
        std::optional<qint64> parentSymbol;
        if (parent)
            parentSymbol = lot ? parent->symbolBrokeragePerLot(symbolKey) : parent->symbolBrokeragePerCr(symbolKey);
        if (parentSymbol) {
            if (!symbol)
                return BrokerageNumber::ofWhole(*parentSymbol);
            return symbolFloor(*symbol, parentSymbol);
        }
        // Without a parent symbol value the base comes from the symbol's setting together with the
        // parent's exchange value, or from that value alone when the symbol has no setting. If
        // neither exists the base stays empty, and the entered amount is all that strictestMin has
        // to work with.
        BrokerageFloorRules::OptNumber base;
        if (symbol)
            base = symbolFloor(*symbol, parentExchangeValue);
        else if (parentExchangeValue)
            base = BrokerageNumber::ofWhole(*parentExchangeValue);
        return BfrUtil::strictestMin(base, entered);
    }
};

BrokerageFloorRules::OptNumber bfrSymbolMin(const UserFormState& state, const QString& exchange,
                                            const QString& symbolKey, bool lot) {
    // symbolTradeSettingFor returns a copy, so it is held in a local here: minFor receives a
    // pointer into it, which has to stay valid for the whole call.
    const std::optional<TradeSetting> symbol = BrokerageFloorRules::symbolTradeSettingFor(state, exchange, symbolKey);
    return BfrSymbolFloorContext(state, exchange, lot).minFor(symbolKey, symbol ? &*symbol : nullptr);
}

// The exchange's loaded symbol settings by symbol key (the first of a repeated key).
QHash<QString, const TradeSetting*> bfrSymbolSettingsByKey(const UserFormState& state, const QString& exchange) {
    QHash<QString, const TradeSetting*> out;
    for (const QString& key : state.brokerageTradeSymbolSettings.keys()) {
        if (!ExchangeNameRules::exchangeNamesMatch(key, exchange))
            continue;
        for (const TradeSetting& setting : *state.brokerageTradeSymbolSettings.find(key)) {
            const QString symbolKey = BfrUtil::symbolKey(setting);
            if (!out.contains(symbolKey))
                out.insert(symbolKey, &setting);
        }
        // The first key that matches the exchange name decides, even if its list is empty.
        // symbolTradeSettingFor stops at the same key and also takes the first of repeated
        // symbols, so both lookups find the same setting.
        break;
    }
    return out;
}

// The message for one amount under one side, or none.
std::optional<QString> bfrAmountError(const QString& amount, const BrokerageFloorRules::OptNumber& minimum,
                                      const QString& missingMessage, const QString& name) {
    if (!BfrUtil::isValidEnteredAmount(amount))
        return missingMessage;
    if (BfrUtil::isBelowMin(amount, minimum))
        return BfrUtil::belowMinMessage(*minimum) + QStringLiteral(" (") + name + u')';
    return std::nullopt;
}

// "Both" counts for this side and for the lot side, so an exchange or symbol under it needs two
// acceptable amounts. The callers test turnover first, and its message wins when both amounts are
// wrong.
bool bfrUsesTurnover(const QString& label) {
    return label == kBfrTurnover || label == kBfrBoth;
}
bool bfrUsesLot(const QString& label) {
    return label == kBfrLot || label == kBfrBoth;
}

} // namespace

BrokerageFloorRules::OptNumber BrokerageFloorRules::enteredExchangeTurnoverFloor(const UserFormState& state,
                                                                                 const QString& exchange) {
    return bfrEnteredFloor(BfrGetters::brokerageRowForExchange(state, exchange), &BrokerageData::turnoverWise);
}

// The exchange's lot amount is stored in symbolWiseBrk. Despite the field's name it belongs to the
// exchange row, while the amounts of single symbols are in symbolLotBrokerageData.
BrokerageFloorRules::OptNumber BrokerageFloorRules::enteredExchangeLotFloor(const UserFormState& state,
                                                                            const QString& exchange) {
    return bfrEnteredFloor(BfrGetters::brokerageRowForExchange(state, exchange), &BrokerageData::symbolWiseBrk);
}

// Built from the trade setting and the parent's value alone. The entered exchange amount is left
// out because it is the amount that gets checked against this floor; it counts as a floor for the
// symbols instead.
BrokerageFloorRules::OptNumber BrokerageFloorRules::effectiveTurnoverMinForExchange(const UserFormState& state,
                                                                                    const QString& exchange) {
    return BfrUtil::effectiveTurnoverMinFloor(
        BfrGetters::tradeSettingForExchange(state, exchange),
        UserFormStateExchangeGetters::parentTurnoverBrokerageValue(state, exchange));
}

BrokerageFloorRules::OptNumber BrokerageFloorRules::effectiveLotMinForExchange(const UserFormState& state,
                                                                               const QString& exchange) {
    return BfrUtil::effectiveLotMinFloor(BfrGetters::tradeSettingForExchange(state, exchange),
                                         UserFormStateExchangeGetters::parentLotBrokerageValue(state, exchange));
}

std::optional<qint64> BrokerageFloorRules::parentSymbolTurnoverFor(const UserFormState& state, const QString& exchange,
                                                                   const QString& symbolKey) {
    return bfrParentSymbolValue(state, exchange, symbolKey, false);
}

std::optional<qint64> BrokerageFloorRules::parentSymbolLotFor(const UserFormState& state, const QString& exchange,
                                                              const QString& symbolKey) {
    return bfrParentSymbolValue(state, exchange, symbolKey, true);
}

// Looks everything up anew for a single symbol. For a list of symbols,
// brokerageBelowMinErrorForSymbolIds builds the context once per side and reuses it.
BrokerageFloorRules::OptNumber BrokerageFloorRules::effectiveSymbolTurnoverMinFor(const UserFormState& state,
                                                                                  const QString& exchange,
                                                                                  const QString& symbolKey) {
    return bfrSymbolMin(state, exchange, symbolKey, false);
}

BrokerageFloorRules::OptNumber BrokerageFloorRules::effectiveSymbolLotMinFor(const UserFormState& state,
                                                                             const QString& exchange,
                                                                             const QString& symbolKey) {
    return bfrSymbolMin(state, exchange, symbolKey, true);
}

std::optional<TradeSetting> BrokerageFloorRules::symbolTradeSettingFor(const UserFormState& state,
                                                                       const QString& exchange,
                                                                       const QString& symbolKey) {
    for (const QString& key : state.brokerageTradeSymbolSettings.keys()) {
        if (!ExchangeNameRules::exchangeNamesMatch(key, exchange))
            continue;
        for (const TradeSetting& setting : *state.brokerageTradeSymbolSettings.find(key)) {
            if (BfrUtil::symbolKey(setting) == symbolKey)
                return setting;
        }
        // A matching exchange was found but lacks the symbol, so the search ends here and does not
        // go on to another key that matches the same name.
        return std::nullopt;
    }
    return std::nullopt;
}

// Reports the first error in the order of the given names. Exchanges that are not allowed, are
// equity or have no trade setting are passed over, so no error does not mean that each name was
// checked.
std::optional<QString> BrokerageFloorRules::brokerageBelowMinErrorForExchangeNames(const UserFormState& state,
                                                                                   const QStringList& exchanges) {
    const bool client = BfrGetters::isClientBrokerageFlow(state);
    for (const QString& exchange : exchanges) {
        if (!BfrGetters::matchesAllowedExchangeName(state, exchange) || isEquityExchangeName(state, exchange))
            continue;
        const TradeSetting* setting = BfrGetters::tradeSettingForExchange(state, exchange);
        if (!setting)
            continue;
        QString label;
        QString turnover;
        QString lot;
        // Stays empty outside the client flow, which sends those exchanges to the stored row below
        // for their amounts.
        const std::optional<QString> applied =
            client ? BfrGetters::appliedBrokerageViewModeForExchange(state, exchange) : std::nullopt;
        // Outside the client flow the label follows the type that goes into the payload. In the
        // client flow it is the applied mode or, when nothing is applied, the mode the exchange
        // would be applied under.
        if (!client)
            label = BfrUtil::apiTypeToLabel(exchangeBrokerageTypeForPayload(state, *setting));
        else
            label = applied.value_or(BfrGetters::applyViewModeForExchange(state, exchange));
        // An applied client exchange is checked with the amounts that would be saved, which come
        // from the getters, not straight from the row. Without an applied mode and without a row
        // both amounts stay empty and go to the validity test like that.
        if (applied) {
            turnover = BfrGetters::effectiveBrokerageTurnoverForSave(state, exchange);
            lot = BfrGetters::effectiveBrokerageLotForSave(state, exchange);
        } else if (const BrokerageData* row = state.brokerageData.find(exchange)) {
            turnover = row->turnoverWise;
            lot = row->symbolWiseBrk;
        }
        if (bfrUsesTurnover(label)) {
            if (auto error =
                    bfrAmountError(turnover, effectiveTurnoverMinForExchange(state, exchange),
                                   QStringLiteral("Enter turnover wise brokerage for ") + exchange + u'.', exchange))
                return error;
        }
        if (bfrUsesLot(label)) {
            if (auto error =
                    bfrAmountError(lot, effectiveLotMinForExchange(state, exchange),
                                   QStringLiteral("Enter lot wise brokerage for ") + exchange + u'.', exchange))
                return error;
        }
    }
    return std::nullopt;
}

// One label, taken from the exchange's type, holds for all the symbols. An exchange without a
// trade setting yields no error.
std::optional<QString> BrokerageFloorRules::brokerageBelowMinErrorForSymbolIds(const UserFormState& state,
                                                                               const QString& exchange,
                                                                               const QStringList& symbolKeys) {
    const TradeSetting* setting = BfrGetters::tradeSettingForExchange(state, exchange);
    if (!setting)
        return std::nullopt;
    const QString label = BfrUtil::apiTypeToLabel(exchangeBrokerageTypeForPayload(state, *setting));
    const TextMap turnoverBySymbol = state.symbolBrokerageData.value(exchange);
    const TextMap lotBySymbol = state.symbolLotBrokerageData.value(exchange);
    const QHash<QString, const TradeSetting*> symbols = bfrSymbolSettingsByKey(state, exchange);
    // Both contexts are built before the loop, so the exchange and parent lookups are made once
    // per side and not again for each symbol.
    const BfrSymbolFloorContext turnoverFloors(state, exchange, false);
    const BfrSymbolFloorContext lotFloors(state, exchange, true);
    for (const QString& key : symbolKeys) {
        // A key without a loaded setting is skipped: its amounts are not checked here.
        const TradeSetting* symbol = symbols.value(key);
        if (!symbol)
            continue;
        // The message shows the setting's symbol name, or the key when that name is absent or
        // empty.
        const QString ownName = symbol->symbol.value_or(QString());
        const QString name = ownName.isEmpty() ? key : ownName;
        if (bfrUsesTurnover(label)) {
            if (auto error =
                    bfrAmountError(turnoverBySymbol.value(key), turnoverFloors.minFor(key, symbol),
                                   QStringLiteral("Enter a valid turnover wise brokerage for ") + name + u'.', name))
                return error;
        }
        if (bfrUsesLot(label)) {
            if (auto error =
                    bfrAmountError(lotBySymbol.value(key), lotFloors.minFor(key, symbol),
                                   QStringLiteral("Enter a valid lot wise brokerage for ") + name + u'.', name))
                return error;
        }
    }
    return std::nullopt;
}

// Exchange amounts are checked for all names before any symbol, so an exchange error hides the
// symbol errors of every exchange.
std::optional<QString> BrokerageFloorRules::brokerageBelowMinErrorForApplied(const UserFormState& state) {
    // Works on a copy of the applied set. An exchange with applied symbols joins it even if it was
    // not applied itself, so its own amounts must pass too.
    TextSet names = state.appliedBrokerageExchanges;
    for (const QString& exchange : state.appliedBrokerageSymbols.keys())
        names.insert(exchange);
    if (auto error = brokerageBelowMinErrorForExchangeNames(state, names.values()))
        return error;
    for (const QString& exchange : state.appliedBrokerageSymbols.keys()) {
        // An exchange no longer allowed is not saved: its symbols are not checked either.
        if (!BfrGetters::matchesAllowedExchangeName(state, exchange))
            continue;
        if (auto error = brokerageBelowMinErrorForSymbolIds(state, exchange,
                                                            state.appliedBrokerageSymbols.value(exchange).values()))
            return error;
    }
    return std::nullopt;
}

// In the client flow an applied view mode is what counts. Otherwise the exchange must be in the
// applied set or have at least one applied symbol.
bool BrokerageFloorRules::hasBrokerageConfiguredForExchange(const UserFormState& state, const QString& exchange) {
    if (BfrGetters::isClientBrokerageFlow(state))
        return BfrGetters::appliedBrokerageViewModeForExchange(state, exchange).has_value();
    if (BfrGetters::textSetHoldsMatch(state.appliedBrokerageExchanges, exchange))
        return true;
    for (const QString& key : state.appliedBrokerageSymbols.keys()) {
        // An empty symbol set does not count as configured. The loop goes on after one, since
        // another key may match the same exchange and hold symbols.
        if (ExchangeNameRules::exchangeNamesMatch(key, exchange) && !state.appliedBrokerageSymbols.find(key)->isEmpty())
            return true;
    }
    return false;
}

// Tells whether brokerage was applied at all, not whether its amounts are high enough. The missing
// exchanges are gathered into one message: for a single name the first wording is used, for two or
// more the names are joined with commas.
std::optional<QString> BrokerageFloorRules::missingBrokerageForAllowedExchangesError(const UserFormState& state) {
    QStringList missing;
    for (const QString& exchange : UserFormStateExchangeGetters::nonBinaryAllowedExchangeNames(state)) {
        if (isEquityExchangeName(state, exchange))
            continue;
        if (!hasBrokerageConfiguredForExchange(state, exchange))
            missing.append(exchange);
    }
    if (missing.isEmpty())
        return std::nullopt;
    if (missing.size() == 1)
        return QStringLiteral("You allowed ") + missing.first() +
               QStringLiteral(" but did not set brokerage. Please apply brokerage.");
    return QStringLiteral("You allowed ") + missing.join(QStringLiteral(", ")) +
           QStringLiteral(" but did not set brokerage. Please apply brokerage for each.");
}

// The parent's type is looked up first because both flows need it. In the client flow an applied
// mode overrides it; without one the type is resolved from the current view mode, the row's
// amounts, the parent's type and the setting's own type.
QString BrokerageFloorRules::exchangeBrokerageTypeForPayload(const UserFormState& state, const TradeSetting& setting) {
    const std::optional<QString> parentType =
        BfrGetters::parentSourceBrokerageTypeForExchangeId(state, setting.exchangeId);
    if (!BfrGetters::isClientBrokerageFlow(state))
        return masterExchangeBrokerageType(state, setting, parentType);
    const std::optional<QString> applied = BfrGetters::appliedBrokerageViewModeForExchange(state, setting.exchange);
    if (applied)
        return BfrUtil::draftExchangeBrokerageType(*applied);
    const BrokerageData* row = state.brokerageData.find(setting.exchange);
    // A missing row is passed as no value, which keeps it distinct from a row whose amount is
    // empty.
    return BfrUtil::resolveClientExchangeBrokerageType(
        state.brokerageViewMode, row ? std::optional(row->symbolWiseBrk) : std::nullopt, parentType,
        setting.brokerageType, row ? std::optional(row->turnoverWise) : std::nullopt);
}

// The parent's type wins unless it is absent or blank, and then the setting's own type is used, if
// there is a setting. Unlike exchangeBrokerageTypeForPayload, this ignores any applied mode.
QString BrokerageFloorRules::parentSourceBrokerageTypeForPayload(const UserFormState& state, qint64 exchangeId,
                                                                 const TradeSetting* setting) {
    const std::optional<QString> parentType = BfrGetters::parentSourceBrokerageTypeForExchangeId(state, exchangeId);
    if (parentType && !parentType->trimmed().isEmpty())
        return BfrUtil::toDraftBrokerageType(parentType);
    return BfrUtil::toDraftBrokerageType(setting ? setting->brokerageType : std::nullopt);
}

QString BrokerageFloorRules::masterExchangeBrokerageType(const UserFormState& state, const TradeSetting& setting,
                                                         const std::optional<QString>& parentType) {
    const bool parentGiven = parentType && !parentType->trimmed().isEmpty();
    const QString draft = BfrUtil::toDraftBrokerageType(parentGiven ? parentType : setting.brokerageType);
    // An applied mode can narrow the type just when the source allows both kinds. If the source
    // gives another type, that type stands whatever mode was applied, and BOTH itself stays when
    // no mode is found.
    if (draft == QLatin1String("BOTH")) {
        if (const auto mode = BfrGetters::masterAppliedBrokerageModeForExchange(state, setting.exchange))
            return BfrUtil::draftExchangeBrokerageType(*mode);
    }
    return draft;
}

// An exchange without a trade setting counts as not equity. It can therefore still be named as
// missing brokerage, while the check of exchange amounts skips it for having no setting.
bool BrokerageFloorRules::isEquityExchangeName(const UserFormState& state, const QString& exchange) {
    const TradeSetting* setting = BfrGetters::tradeSettingForExchange(state, exchange);
    return setting && setting->marketKind == QLatin1String("EQUITY");
}

} // namespace brakenvale
