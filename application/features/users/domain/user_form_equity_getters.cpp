/*
 * Answers questions about the equity settings held in a user form: which exchanges offer them,
 * what was entered and applied, how low a brokerage may go and what is wrong with a row. The
 * functions only read the state they are given. Floors are gathered from the trade settings and
 * the parent's brokerage, and for a symbol also from the amount entered for its exchange. They are
 * then handed to rowError and cellHasError, which do not look them up themselves. An empty floor
 * means that there is no lower limit.
 */
#include "features/users/domain/user_form_equity_getters.h"

#include "features/users/domain/user_form_exchange_getters.h"

namespace brakenvale {

namespace {

using EqUtil = BrokerageTradeSettingsUtil;

// These keys tie a table column to a member of EquitySettingValues; fieldValue, withField and
// cellHasError all compare against them.
const QString kEqIntraday = QStringLiteral("intraday_per_cr");
const QString kEqCarry = QStringLiteral("carry_forward_per_cr");
const QString kEqInterest = QStringLiteral("interest_pct_per_annum");
const QString kEqStartDay = QStringLiteral("interest_start_day");

// A parent amount of 0 or less sets no floor. Giving none, and not a floor of 0, lets callers go
// on to their next source.
UserFormStateEquityGetters::OptNumber eqOfParent(std::optional<qint64> value) {
    if (value && *value > 0)
        return BrokerageNumber::ofWhole(*value);
    return std::nullopt;
}

// The entry of a map under the exact key, else under the first matching exchange name.
template <class Value>
const Value* eqFirstMatching(const OrderedMap<QString, Value>& map, const QString& exchange) {
    // The exact key has to be tried before the loop, since an earlier key might match by the
    // naming rules alone and hide it.
    if (const Value* exact = map.find(exchange))
        return exact;
    for (const QString& key : map.keys())
        if (ExchangeNameRules::exchangeNamesMatch(key, exchange))
            return map.find(key);
    return nullptr;
}

const TradeSetting* eqSymbolSetting(const UserFormState& state, const QString& exchange, const QString& symbolKey) {
    const QList<TradeSetting>* symbols = eqFirstMatching(state.brokerageTradeSymbolSettings, exchange);
    if (!symbols)
        return nullptr;
    // The key is worked out from each setting in turn and compared exactly; the first hit is
    // returned as a pointer into the state's own list.
    for (const TradeSetting& setting : *symbols)
        if (EqUtil::symbolKey(setting) == symbolKey)
            return &setting;
    return nullptr;
}

} // namespace

const QStringList& UserFormStateEquityGetters::fieldKeys() {
    // Built on the first call and shared afterwards, which is why a reference can be returned.
    static const QStringList keys{kEqIntraday, kEqCarry, kEqInterest, kEqStartDay};
    return keys;
}

QString UserFormStateEquityGetters::fieldValue(const EquitySettingValues& values, const QString& fieldKey) {
    if (fieldKey == kEqIntraday)
        return values.intradayPerCr;
    if (fieldKey == kEqCarry)
        return values.carryForwardPerCr;
    if (fieldKey == kEqInterest)
        return values.interestPct;
    if (fieldKey == kEqStartDay)
        return values.interestStartDay;
    // An unknown key reads as blank text, just as withField leaves the values unchanged for one.
    return {};
}

// Takes the values by copy and returns the changed copy, so the caller has to store the result;
// nothing in the state is altered here.
EquitySettingValues UserFormStateEquityGetters::withField(EquitySettingValues values, const QString& fieldKey,
                                                          const QString& text) {
    // The holder's own short names are read as well.
    const QString value = text.trimmed();
    if (fieldKey == kEqIntraday || fieldKey == u"intradayPerCr")
        values.intradayPerCr = value;
    else if (fieldKey == kEqCarry || fieldKey == u"carryForwardPerCr")
        values.carryForwardPerCr = value;
    else if (fieldKey == kEqInterest || fieldKey == u"interestPct")
        values.interestPct = value;
    else if (fieldKey == kEqStartDay || fieldKey == u"interestStartDay")
        values.interestStartDay = value;
    return values;
}

// Text made of spaces alone counts as blank, so values that did not pass through withField's
// trimming are judged the same way.
bool UserFormStateEquityGetters::isEmpty(const EquitySettingValues& values) {
    return values.intradayPerCr.trimmed().isEmpty() && values.carryForwardPerCr.trimmed().isEmpty() &&
           values.interestPct.trimmed().isEmpty() && values.interestStartDay.trimmed().isEmpty();
}

QStringList UserFormStateEquityGetters::equityExchangeNames(const UserFormState& state) {
    const QStringList allowed = UserFormStateExchangeGetters::nonBinaryAllowedExchangeNames(state);
    QStringList out;
    // With no allowed exchange there is nothing to match against, so the settings need not be
    // read.
    if (allowed.isEmpty())
        return out;
    for (const TradeSetting& setting : state.brokerageTradeSettings) {
        // Only exchange rows of the equity market count. The market kind is compared in upper case
        // after trimming, so " Equity " passes, while symbol rows and binary exchanges are left
        // out.
        if (setting.marketKind.trimmed().toUpper() != u"EQUITY" || setting.isSymbolRow() ||
            ExchangeNameRules::isBinaryExchangeAllowName(setting.exchange))
            continue;
        for (const QString& name : allowed) {
            // The allowed list's spelling is returned, not the setting's. The test for repeats is
            // part of the same condition, so when the first matching name is already listed, the
            // search goes on to another allowed name that matches.
            if (ExchangeNameRules::exchangeNamesMatch(name, setting.exchange) && !out.contains(name)) {
                out.append(name);
                break;
            }
        }
    }
    return out;
}

bool UserFormStateEquityGetters::hasAllowedEquityExchange(const UserFormState& state) {
    return !equityExchangeNames(state).isEmpty();
}

const TradeSetting* UserFormStateEquityGetters::equityTradeSetting(const UserFormState& state,
                                                                   const QString& exchange) {
    // Symbol rows are passed over because they can carry the same exchange name. The first
    // exchange row that matches wins, and the pointer is good only while the settings list is
    // unchanged.
    for (const TradeSetting& setting : state.brokerageTradeSettings)
        if (!setting.isSymbolRow() && ExchangeNameRules::exchangeNamesMatch(setting.exchange, exchange))
            return &setting;
    return nullptr;
}

QList<TradeSetting> UserFormStateEquityGetters::currentEquityTradeSymbols(const UserFormState& state) {
    // No open exchange and a blank name are treated alike: there are no symbols to show.
    const QString open = state.selectedEquityExchange.value_or(QString()).trimmed();
    if (open.isEmpty())
        return {};
    const QList<TradeSetting>* symbols = eqFirstMatching(state.brokerageTradeSymbolSettings, open);
    return symbols ? *symbols : QList<TradeSetting>();
}

EquitySettingValues UserFormStateEquityGetters::equityExchangeValues(const UserFormState& state,
                                                                     const QString& exchange) {
    // Looked up by the exact exchange name, without the naming rules used for settings and
    // parents. Another spelling of the exchange gives blank values, not an error.
    const EquitySettingValues* values = state.equityExchangeData.find(exchange);
    return values ? *values : EquitySettingValues{};
}

EquitySettingValues UserFormStateEquityGetters::equitySymbolValues(const UserFormState& state, const QString& exchange,
                                                                   const QString& symbolKey) {
    const OrderedMap<QString, EquitySettingValues>* symbols = state.equitySymbolData.find(exchange);
    // A missing exchange and a missing symbol both end in blank values, so callers need no check
    // of their own.
    if (!symbols)
        return {};
    const EquitySettingValues* values = symbols->find(symbolKey);
    return values ? *values : EquitySettingValues{};
}

bool UserFormStateEquityGetters::isEquityExchangeApplied(const UserFormState& state, const QString& exchange) {
    return state.appliedEquityExchanges.contains(exchange);
}

bool UserFormStateEquityGetters::isEquitySymbolApplied(const UserFormState& state, const QString& exchange,
                                                       const QString& symbolKey) {
    // Exchange and symbol both have to be spelled as they were when applied.
    const TextSet* symbols = state.appliedEquitySymbols.find(exchange);
    return symbols && symbols->contains(symbolKey);
}

bool UserFormStateEquityGetters::hasEquityTableSelection(const UserFormState& state) {
    // An exchange being set decides which table is meant: with one open only the ticked symbols
    // count, otherwise only the ticked exchanges.
    return state.selectedEquityExchange ? !state.selectedEquitySymbols.isEmpty()
                                        : !state.selectedEquityExchanges.isEmpty();
}

UserFormStateEquityGetters::OptNumber UserFormStateEquityGetters::equityIntradayFloor(const UserFormState& state,
                                                                                      const QString& exchange) {
    const TradeSetting* setting = equityTradeSetting(state, exchange);
    // No row for the exchange leaves this source without a floor, and the parent's amount may then
    // be the only one.
    OptNumber floor = setting ? EqUtil::positiveBrokerageFloor(setting->intradayBrokerageTurnover) : std::nullopt;
    if (const auto* parent = UserFormStateExchangeGetters::parentBrokerageForExchange(state, exchange)) {
        const OptNumber own = eqOfParent(parent->intradayPerCr);
        // The parent's `brokeragePerCr` stands in when its intraday amount is missing or not above
        // 0. With 150 in the trade settings, no parent intraday and a `brokeragePerCr` of 200,
        // strictestMin is given 150 and 200.
        floor = EqUtil::strictestMin(floor, own ? own : eqOfParent(parent->brokeragePerCr));
    }
    return floor;
}

UserFormStateEquityGetters::OptNumber UserFormStateEquityGetters::equityCarryForwardFloor(const UserFormState& state,
                                                                                          const QString& exchange) {
    const TradeSetting* setting = equityTradeSetting(state, exchange);
    OptNumber floor = setting ? EqUtil::positiveBrokerageFloor(setting->cfBrokerageTurnover) : std::nullopt;
    if (const auto* parent = UserFormStateExchangeGetters::parentBrokerageForExchange(state, exchange))
        floor = EqUtil::strictestMin(floor, eqOfParent(parent->carryForwardPerCr));
    return floor;
}

namespace {

// A symbol's floor of one brokerage: its own setting's (`ownOf`), else its exchange's; the
// parent's for the symbol (`parentOf`), else the parent's for the exchange; the strictest of those
// and what was entered for the exchange (`enteredOf`).
template <class OwnOf, class ParentOf, class EnteredOf>
UserFormStateEquityGetters::OptNumber eqSymbolFloor(const UserFormState& state, const QString& exchange,
                                                    const QString& symbolKey, OwnOf ownOf, ParentOf parentOf,
                                                    EnteredOf enteredOf) {
    using OptNumber = UserFormStateEquityGetters::OptNumber;
    // Both settings may be null, as either the exchange or the symbol can be absent from the trade
    // settings; each is checked before `ownOf` reads it.
    const TradeSetting* exchangeSetting = UserFormStateEquityGetters::equityTradeSetting(state, exchange);
    const TradeSetting* symbol = eqSymbolSetting(state, exchange, symbolKey);
    OptNumber own = symbol ? EqUtil::positiveBrokerageFloor(ownOf(*symbol)) : std::nullopt;
    // The exchange's amount replaces a missing one of the symbol and does not compete with it. A
    // symbol at 80 in an exchange at 120 has 80 as its own floor.
    if (!own && exchangeSetting)
        own = EqUtil::positiveBrokerageFloor(ownOf(*exchangeSetting));
    OptNumber parentFloor;
    if (const auto* parent = UserFormStateExchangeGetters::parentBrokerageForExchange(state, exchange)) {
        // The parent's symbols are keyed by number, so the text key is converted first: "345"
        // finds the entry 345. Text that is no number converts to 0.
        const auto entry = parent->symbolsById.constFind(symbolKey.toLongLong());
        if (entry != parent->symbolsById.constEnd())
            parentFloor = eqOfParent(parentOf(*entry));
        // Also reached when the parent has an entry for the symbol but no positive amount in it,
        // so such an entry does not hide the parent's amount for the exchange.
        if (!parentFloor)
            parentFloor = eqOfParent(parentOf(*parent));
    }
    // What the user entered for the exchange limits its symbols too, whether or not that exchange
    // has been applied yet.
    const OptNumber entered =
        EqUtil::positiveBrokerageFloor(enteredOf(UserFormStateEquityGetters::equityExchangeValues(state, exchange)));
    // The three sources are combined here, after each has settled its own fallback. With 80 from
    // the settings, 100 from the parent and 110 entered for the exchange, all three take part.
    return EqUtil::strictestMin(EqUtil::strictestMin(own, parentFloor), entered);
}

} // namespace

UserFormStateEquityGetters::OptNumber UserFormStateEquityGetters::equitySymbolIntradayFloor(const UserFormState& state,
                                                                                            const QString& exchange,
                                                                                            const QString& symbolKey) {
    // The parent function is generic because it is called with two types, the parent's symbol
    // entry and the parent's exchange entry. In either one `brokeragePerCr` is used when there is
    // no intraday amount.
    return eqSymbolFloor(
        state, exchange, symbolKey, [](const TradeSetting& s) { return s.intradayBrokerageTurnover; },
        [](const auto& parent) { return parent.intradayPerCr ? parent.intradayPerCr : parent.brokeragePerCr; },
        [](const EquitySettingValues& entered) { return entered.intradayPerCr; });
}

UserFormStateEquityGetters::OptNumber
UserFormStateEquityGetters::equitySymbolCarryForwardFloor(const UserFormState& state, const QString& exchange,
                                                          const QString& symbolKey) {
    // The same steps as for intraday with the carry forward members, but with no second amount to
    // turn to in the parent's entry.
    return eqSymbolFloor(
        state, exchange, symbolKey, [](const TradeSetting& s) { return s.cfBrokerageTurnover; },
        [](const auto& parent) { return parent.carryForwardPerCr; },
        [](const EquitySettingValues& entered) { return entered.carryForwardPerCr; });
}

// Names only the parent amounts above 0, and is blank when there is no parent or no such amount.
// An intraday of 0, a `brokeragePerCr` of 200 and a carry forward of 150 give "Parent Intraday:
// 200 | Parent CF: 150".
QString UserFormStateEquityGetters::parentHint(const UserFormState& state, const QString& exchange) {
    const auto* parent = UserFormStateExchangeGetters::parentBrokerageForExchange(state, exchange);
    if (!parent)
        return {};
    QStringList parts;
    // Chooses the same intraday amount as equityIntradayFloor, so the hint agrees with the floor
    // that the parent sets.
    const std::optional<qint64> intraday =
        parent->intradayPerCr && *parent->intradayPerCr > 0 ? parent->intradayPerCr : parent->brokeragePerCr;
    if (intraday && *intraday > 0)
        parts.append(QStringLiteral("Parent Intraday: %1").arg(*intraday));
    if (parent->carryForwardPerCr && *parent->carryForwardPerCr > 0)
        parts.append(QStringLiteral("Parent CF: %1").arg(*parent->carryForwardPerCr));
    return parts.join(QStringLiteral(" | "));
}

// Reports one error at a time, in the order intraday, carry forward, interest, start day; a later
// fault shows only once the earlier ones are put right. `rowName` starts each message so that the
// user can find the row.
std::optional<QString> UserFormStateEquityGetters::rowError(const QString& rowName, const EquitySettingValues& values,
                                                            bool exchangeRow, const OptNumber& intradayFloor,
                                                            const OptNumber& carryForwardFloor) {
    const auto brokerage = [&](const QString& text, const QString& label, const QString& required,
                               const OptNumber& floor) -> std::optional<QString> {
        const QString value = text.trimmed();
        // A blank brokerage is an error on an exchange row only. A symbol row may leave it out,
        // and its floor is then not tested.
        if (value.isEmpty())
            return exchangeRow ? std::optional<QString>(rowName + required) : std::nullopt;
        const std::optional<BrokerageNumber> number = BrokerageNumber::parse(value);
        if (!number)
            return rowName + QStringLiteral(": enter a valid ") + label + u'.';
        // Tested after the text has been read as a number, and strictly, so an amount equal to the
        // floor is accepted.
        if (floor && *number < *floor)
            return rowName + QStringLiteral(": ") + label + u' ' + EqUtil::belowMinMessage(*floor);
        return std::nullopt;
    };
    if (auto error = brokerage(values.intradayPerCr, QStringLiteral("Intraday"),
                               QStringLiteral(": Intraday brokerage (\u20b9/Cr) is required."), intradayFloor))
        return error;
    if (auto error = brokerage(values.carryForwardPerCr, QStringLiteral("Carry forward"),
                               QStringLiteral(": Carry forward brokerage (\u20b9/Cr) is required."), carryForwardFloor))
        return error;
    const QString interest = values.interestPct.trimmed();
    if (!interest.isEmpty()) {
        const std::optional<BrokerageNumber> number = BrokerageNumber::parse(interest);
        // Both ends are allowed, so 0 and 100 pass. A blank interest never gets here, as it may be
        // left out on either kind of row.
        if (!number || number->asDouble() < 0 || number->asDouble() > 100)
            return rowName + QStringLiteral(": Interest % per month must be between 0 and 100.");
    }
    const QString day = values.interestStartDay.trimmed();
    if (!day.isEmpty()) {
        bool whole = false;
        // Text that is not a whole number, such as "2.5", leaves `whole` false. The flag has to be
        // tested, because the returned number alone would not tell a failed reading from a typed
        // 0.
        const qint64 number = day.toLongLong(&whole);
        if (!whole || number < 1)
            return rowName + QStringLiteral(": Interest start day must be a whole number of at least 1.");
    }
    return std::nullopt;
}

// Judges one cell while its row may still be incomplete, so it gives no message and blank text is
// no error, even where rowError would ask for a value.
bool UserFormStateEquityGetters::cellHasError(const QString& fieldKey, const QString& text, const OptNumber& floor) {
    const QString value = text.trimmed();
    if (value.isEmpty())
        return false;
    const std::optional<BrokerageNumber> number = BrokerageNumber::parse(value);
    if (!number)
        return true;
    // Interest and start day have fixed limits and return before the floor is used, so `floor`
    // matters only to the two brokerage fields.
    if (fieldKey == kEqInterest)
        return number->asDouble() < 0 || number->asDouble() > 100;
    if (fieldKey == kEqStartDay)
        return number->asDouble() < 1;
    return EqUtil::isBelowMin(value, floor);
}

} // namespace brakenvale
