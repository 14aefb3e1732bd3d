// The broker-fee members of the wizard's exchange getters.
#include "core/utils/number_readers.h"
#include "features/users/domain/brokerage_rules.h"
#include "features/users/domain/brokerage_view_modes.h"
#include "features/users/domain/user_form_exchange_getters.h"

#include <QSet>

#include <cmath>

namespace brakenvale {

namespace {

using FeeGetters = UserFormStateExchangeGetters;
using FeeBrk = UserFormStateBrokerageGetters;

// These texts are keys of the by-view-mode maps and are looked up exactly, so a change of spelling
// or case here would make the applied brokerage look absent.
const QString kFeeTurnover = QStringLiteral("Turnover Wise");
const QString kFeeLot = QStringLiteral("Lot Wise");
const QString kFeeBoth = QStringLiteral("Both");

// A missing set counts as one that holds nothing, so the result of a map's find can be passed in
// directly.
bool feeSetHolds(const TextSet* set, const QString& exchange) {
    return set && FeeBrk::textSetHoldsMatch(*set, exchange);
}

// The value under the first key matching the exchange.
template <class V>
const V* feeFirstMatching(const OrderedMap<QString, V>& map, const QString& exchange) {
    // The exact key is tried first so that it wins over an earlier key that matches only by the
    // naming rules. The pointer leads into the map held by the state and is good only while that
    // map is left unchanged.
    if (const V* exact = map.find(exchange))
        return exact;
    for (const QString& key : map.keys())
        if (ExchangeNameRules::exchangeNamesMatch(key, exchange))
            return map.find(key);
    // Null means that no key matches, and it is the callers' sign to use a default or answer no.
    return nullptr;
}

// Brokerage of the mode applied to the symbol itself.
bool feeSymbolHasMode(const UserFormState& state, const QString& mode, const QString& exchange,
                      const QString& symbolId) {
    // Outside the client flow the applied symbols are held in one set without modes. `mode` is not
    // looked at there, so turnover and lot get the same answer for a symbol.
    if (!FeeBrk::isClientBrokerageFlow(state)) {
        const TextSet* symbols = feeFirstMatching(state.appliedBrokerageSymbols, exchange);
        return symbols && symbols->contains(symbolId);
    }
    const auto holds = [&](const QString& key) {
        const TextSetMap* byExchange = state.appliedBrokerageSymbolsByViewMode.find(key);
        if (!byExchange)
            return false;
        // The exchange is found by the naming rules, but the symbol id has to be in the set
        // exactly as given.
        const TextSet* symbols = feeFirstMatching(*byExchange, exchange);
        return symbols && symbols->contains(symbolId);
    };
    // A symbol filed under "Both" answers yes to turnover and to lot, so either question has to
    // look in that set as well as in its own.
    return holds(mode) || holds(kFeeBoth);
}

// The symbol's own amount under the first key matching the exchange that has one, else none.
std::optional<std::optional<double>> feeSymbolAmount(const OrderedMap<QString, TextMap>& amounts,
                                                     const QString& exchange, const QString& symbolId) {
    // The two optionals answer different questions: the outer one tells whether an amount was
    // entered, the inner one whether its text could be read as a number. Callers need the
    // difference to decide on a fallback.
    for (const QString& key : amounts.keys()) {
        if (!ExchangeNameRules::exchangeNamesMatch(key, exchange))
            continue;
        const QString* text = amounts.find(key)->find(symbolId);
        // A missing or blank text does not end the search. A later key that also matches the
        // exchange may still hold an amount, which feeFirstMatching would miss because it stops at
        // the first matching key.
        if (text && !text->trimmed().isEmpty())
            return realFromText(*text);
    }
    return std::nullopt;
}

// The room left for a broker's fee: the client's amount less the parent's, never below 0. A target
// of 500.5 with a parent value of 300 leaves 200.5; a target of 200 with the same parent leaves 0.
double feeMax(std::optional<double> target, std::optional<qint64> parent) {
    if (!target)
        return 0;
    // A parent without a value takes nothing off, so the whole target is left.
    const double left = *target - double(parent.value_or(0));
    return left > 0 ? left : 0;
}

// Whether a symbol's broker fee row shows the lot (`lot`) or the turnover amount: the symbol's own
// applied mode decides, else the exchange's; nothing applied shows neither.
bool feeSymbolShows(const UserFormState& state, const QString& exchange, const QString& symbolId, bool lot) {
    // Take a symbol with only lot applied, in an exchange with only turnover applied. Asked for
    // lot, `ownLot` gives true at once; asked for turnover, `ownLot` gives false before the
    // exchange is consulted. A symbol with both modes of its own shows both amounts.
    const bool ownTurnover = feeSymbolHasMode(state, kFeeTurnover, exchange, symbolId);
    const bool ownLot = feeSymbolHasMode(state, kFeeLot, exchange, symbolId);
    const bool exchangeTurnover = UserFormStateExchangeGetters::hasAppliedTurnoverBrokerageForExchange(state, exchange);
    const bool exchangeLot = UserFormStateExchangeGetters::hasAppliedLotBrokerageForExchange(state, exchange);
    if (!(ownTurnover || ownLot || exchangeTurnover || exchangeLot))
        return false;
    if (lot ? ownLot : ownTurnover)
        return true;
    // The symbol has just the other mode. This has to come before the exchange's answer, or the
    // exchange's mode would show an amount that the symbol's own mode rules out.
    if (lot ? ownTurnover : ownLot)
        return false;
    // Reached only when the symbol has no mode of its own.
    return lot ? exchangeLot : exchangeTurnover;
}

} // namespace

// Gives the row whether or not its brokerage has been applied; the target getters below check that
// themselves before they read it. Null when no exchange matches.
const BrokerageData* UserFormStateExchangeGetters::clientBrokerageForExchange(const UserFormState& state,
                                                                              const QString& exchange) {
    return feeFirstMatching(state.brokerageData, exchange);
}

std::optional<double> UserFormStateExchangeGetters::clientBrokerageTurnoverTarget(const UserFormState& state,
                                                                                  const QString& exchange) {
    // The applied state is asked before the row, so an amount that is entered but not applied
    // gives no target, and feeMax then turns that into a maximum of 0.
    if (!hasAppliedTurnoverBrokerageForExchange(state, exchange))
        return std::nullopt;
    const BrokerageData* row = clientBrokerageForExchange(state, exchange);
    return row ? realFromText(row->turnoverWise) : std::nullopt;
}

std::optional<double> UserFormStateExchangeGetters::clientBrokerageLotTarget(const UserFormState& state,
                                                                             const QString& exchange) {
    if (!hasAppliedLotBrokerageForExchange(state, exchange))
        return std::nullopt;
    const BrokerageData* row = clientBrokerageForExchange(state, exchange);
    // The lot amount of an exchange is kept in `symbolWiseBrk`; `turnoverWise` of the same row
    // belongs to the turnover target.
    return row ? realFromText(row->symbolWiseBrk) : std::nullopt;
}

std::optional<double> UserFormStateExchangeGetters::clientBrokerageSymbolTurnoverTarget(const UserFormState& state,
                                                                                        const QString& exchange,
                                                                                        const QString& symbolId) {
    // The symbol itself has to be among the applied ones. The exchange's amount is used further
    // down as a fallback for the figure, not as a reason to count the symbol as applied.
    if (!feeSymbolHasMode(state, kFeeTurnover, exchange, symbolId))
        return std::nullopt;
    // An amount entered for the symbol settles the matter even when it cannot be read: `*own` is
    // then empty and the result is none. Only a missing or blank amount goes on to the exchange's
    // target.
    if (const auto own = feeSymbolAmount(state.symbolBrokerageData, exchange, symbolId))
        return *own;
    return clientBrokerageTurnoverTarget(state, exchange);
}

std::optional<double> UserFormStateExchangeGetters::clientBrokerageSymbolLotTarget(const UserFormState& state,
                                                                                   const QString& exchange,
                                                                                   const QString& symbolId) {
    if (!feeSymbolHasMode(state, kFeeLot, exchange, symbolId))
        return std::nullopt;
    // Lot amounts of symbols have a map of their own, apart from the turnover amounts in
    // `symbolBrokerageData`.
    if (const auto own = feeSymbolAmount(state.symbolLotBrokerageData, exchange, symbolId))
        return *own;
    return clientBrokerageLotTarget(state, exchange);
}

// A result of 0 does not tell the reasons apart: no applied brokerage, an amount that cannot be
// read, or a target no higher than the parent's value.
double UserFormStateExchangeGetters::clientBrokerMaxTurnoverFee(const UserFormState& state, const QString& exchange) {
    return feeMax(clientBrokerageTurnoverTarget(state, exchange), parentTurnoverBrokerageValue(state, exchange));
}

double UserFormStateExchangeGetters::clientBrokerMaxLotFee(const UserFormState& state, const QString& exchange) {
    return feeMax(clientBrokerageLotTarget(state, exchange), parentLotBrokerageValue(state, exchange));
}

// The target is the symbol's, but what is taken off is the parent's value for the whole exchange.
// With 450 entered for the symbol and a parent value of 300 for the exchange, 150 is left.
double UserFormStateExchangeGetters::clientBrokerMaxSymbolTurnoverFee(const UserFormState& state,
                                                                      const QString& exchange,
                                                                      const QString& symbolId) {
    return feeMax(clientBrokerageSymbolTurnoverTarget(state, exchange, symbolId),
                  parentTurnoverBrokerageValue(state, exchange));
}

double UserFormStateExchangeGetters::clientBrokerMaxSymbolLotFee(const UserFormState& state, const QString& exchange,
                                                                 const QString& symbolId) {
    return feeMax(clientBrokerageSymbolLotTarget(state, exchange, symbolId), parentLotBrokerageValue(state, exchange));
}

bool UserFormStateExchangeGetters::hasAppliedTurnoverBrokerageForExchange(const UserFormState& state,
                                                                          const QString& exchange) {
    // Without modes there is a single set of applied exchanges. The lot getter reads the same set,
    // so outside the client flow both answer alike.
    if (!FeeBrk::isClientBrokerageFlow(state))
        return FeeBrk::textSetHoldsMatch(state.appliedBrokerageExchanges, exchange);
    return feeSetHolds(state.appliedBrokerageExchangesByViewMode.find(kFeeTurnover), exchange);
}

bool UserFormStateExchangeGetters::hasAppliedLotBrokerageForExchange(const UserFormState& state,
                                                                     const QString& exchange) {
    if (!FeeBrk::isClientBrokerageFlow(state))
        return FeeBrk::textSetHoldsMatch(state.appliedBrokerageExchanges, exchange);
    return feeSetHolds(state.appliedBrokerageExchangesByViewMode.find(kFeeLot), exchange);
}

// Decides whether an exchange belongs among the broker fees at all: brokerage applied to the
// exchange or to at least one of its symbols is enough. brokerFeeExchanges and the symbol rows
// both rest on this answer.
bool UserFormStateExchangeGetters::hasBrokerageConfiguredForBrokerFeeExchange(const UserFormState& state,
                                                                              const QString& exchange) {
    if (FeeBrk::isClientBrokerageFlow(state)) {
        if (FeeBrk::appliedBrokerageViewModeForExchange(state, exchange))
            return true;
        // Brokerage applied to some of its symbols only counts as well.
        for (const QString& mode : state.appliedBrokerageSymbolsByViewMode.keys()) {
            // The mode comes from this map's own keys, so the find cannot give null and its result
            // may be dereferenced without a check.
            const TextSet* symbols = feeFirstMatching(*state.appliedBrokerageSymbolsByViewMode.find(mode), exchange);
            // A set that is there but empty does not count as applied brokerage.
            if (symbols && !symbols->isEmpty())
                return true;
        }
        return false;
    }
    if (FeeBrk::textSetHoldsMatch(state.appliedBrokerageExchanges, exchange))
        return true;
    const TextSet* symbols = feeFirstMatching(state.appliedBrokerageSymbols, exchange);
    return symbols && !symbols->isEmpty();
}

// Builds the list in steps: allowed exchanges in the order of the trade settings, the allowed
// names if that gives nothing, then a filter on configured brokerage, and in edit mode one last
// fallback.
QStringList UserFormStateExchangeGetters::brokerFeeExchanges(const UserFormState& state) {
    const QStringList allowed = nonBinaryAllowedExchangeNames(state);
    QStringList names;
    // Holds names in upper case, so "Nse" and "NSE" make one entry. The spelling met first is the
    // one listed.
    QSet<QString> seen;
    for (const TradeSetting& setting : state.brokerageTradeSettings) {
        const QString name = setting.exchange.trimmed();
        if (name.isEmpty() || ExchangeNameRules::isBinaryExchangeAllowName(name) || seen.contains(name.toUpper()))
            continue;
        // Being allowed is judged by the naming rules and not by equal text, so a setting may
        // spell the exchange differently from the allowed list.
        bool isAllowed = false;
        for (const QString& candidate : allowed)
            isAllowed = isAllowed || ExchangeNameRules::exchangeNamesMatch(candidate, name);
        if (!isAllowed)
            continue;
        seen.insert(name.toUpper());
        names.append(name);
    }
    // Used only when not one trade setting qualified. A single accepted setting keeps the other
    // allowed names out.
    if (names.isEmpty())
        names = allowed;
    QStringList out;
    for (const QString& name : names)
        if (hasBrokerageConfiguredForBrokerFeeExchange(state, name))
            out.append(name);
    // When an edited user has no exchange with brokerage configured, those with stored or applied
    // broker fees are listed instead, so that existing fees still have a row. One configured
    // exchange is enough to switch this off for the whole list.
    if (out.isEmpty() && state.isEditMode)
        for (const QString& name : names)
            if (feeFirstMatching(state.brokerFeeExchangeData, name) || isAppliedBrokerFeeExchange(state, name))
                out.append(name);
    return out;
}

bool UserFormStateExchangeGetters::isBrokerFeeExchangeSelected(const UserFormState& state, const QString& exchange) {
    return FeeBrk::textSetHoldsMatch(state.selectedBrokerFeeExchanges, exchange);
}

bool UserFormStateExchangeGetters::isAppliedBrokerFeeExchange(const UserFormState& state, const QString& exchange) {
    return FeeBrk::textSetHoldsMatch(state.appliedBrokerFeeExchanges, exchange);
}

bool UserFormStateExchangeGetters::hasBrokerFeeTableSelection(const UserFormState& state) {
    // An open exchange means that its symbols are on show, so only ticked symbols count and ticked
    // exchanges are ignored. A blank name is treated as no open exchange.
    if (!state.selectedBrokerFeeExchange.value_or(QString()).trimmed().isEmpty())
        return !state.selectedBrokerFeeSymbols.isEmpty();
    // Goes through the listed exchanges rather than the selected set, so a selection left over for
    // an exchange no longer listed does not count.
    for (const QString& exchange : brokerFeeExchanges(state))
        if (isBrokerFeeExchangeSelected(state, exchange))
            return true;
    return false;
}

// Returns a copy, and default values when nothing is stored. A caller cannot tell from these
// whether an entry exists.
ClientBrokerFeeValues UserFormStateExchangeGetters::storedBrokerFeeValuesForExchange(const UserFormState& state,
                                                                                     const QString& exchange) {
    const ClientBrokerFeeValues* values = feeFirstMatching(state.brokerFeeExchangeData, exchange);
    return values ? *values : ClientBrokerFeeValues{};
}

ClientBrokerFeeValues UserFormStateExchangeGetters::storedBrokerFeeValuesForSymbol(const UserFormState& state,
                                                                                   const QString& exchange,
                                                                                   const QString& symbolId) {
    const auto* symbols = feeFirstMatching(state.brokerFeeSymbolData, exchange);
    if (!symbols)
        return {};
    // The symbol id is matched exactly, unlike the exchange name above it.
    const ClientBrokerFeeValues* values = symbols->find(symbolId);
    return values ? *values : ClientBrokerFeeValues{};
}

QStringList UserFormStateExchangeGetters::brokerFeeSymbolRowIdsForExchange(const UserFormState& state,
                                                                           const QString& exchange) {
    if (!hasBrokerageConfiguredForBrokerFeeExchange(state, exchange))
        return {};
    QStringList ids;
    // The trade settings' symbols come first. An empty list is treated like a missing one, so that
    // the symbol options can still supply the rows.
    if (const QList<TradeSetting>* symbols = feeFirstMatching(state.brokerageTradeSymbolSettings, exchange);
        symbols && !symbols->isEmpty()) {
        for (const TradeSetting& symbol : *symbols) {
            // Blank keys are skipped and a repeated key gives one row, in the place where it was
            // first met.
            const QString key = BrokerageTradeSettingsUtil::symbolKey(symbol).trimmed();
            if (!key.isEmpty() && !ids.contains(key))
                ids.append(key);
        }
    } else if (const auto* options = feeFirstMatching(state.brokerageSymbolOptions, exchange)) {
        for (const BrokerageSymbolOption& option : *options)
            if (!option.id.trimmed().isEmpty())
                ids.append(option.id.trimmed());
    }
    // Brokerage on the whole exchange covers all its symbols, so every id gets a row. Otherwise
    // only symbols with brokerage of their own stay: of ids 11, 12 and 13 with just 12 applied,
    // the result is 12 alone.
    if (hasAppliedTurnoverBrokerageForExchange(state, exchange) || hasAppliedLotBrokerageForExchange(state, exchange))
        return ids;
    QStringList own;
    for (const QString& id : ids)
        if (feeSymbolHasMode(state, kFeeTurnover, exchange, id) || feeSymbolHasMode(state, kFeeLot, exchange, id))
            own.append(id);
    return own;
}

// Gives the ids with their labels from the same two sources as the row ids, but without asking
// what is applied. It can therefore hold more symbols than brokerFeeSymbolRowIdsForExchange
// returns.
QList<BrokerageSymbolOption> UserFormStateExchangeGetters::brokerFeeSymbolsForExchange(const UserFormState& state,
                                                                                       const QString& exchange) {
    QList<BrokerageSymbolOption> out;
    if (const QList<TradeSetting>* symbols = feeFirstMatching(state.brokerageTradeSymbolSettings, exchange);
        symbols && !symbols->isEmpty()) {
        out.reserve(symbols->size());
        for (const TradeSetting& symbol : *symbols)
            out.append(
                {BrokerageTradeSettingsUtil::symbolKey(symbol), BrokerageTradeSettingsUtil::symbolLabel(symbol)});
        return out;
    }
    if (const auto* options = feeFirstMatching(state.brokerageSymbolOptions, exchange))
        return *options;
    return out;
}

bool UserFormStateExchangeGetters::isAppliedBrokerFeeSymbol(const UserFormState& state, const QString& exchange,
                                                            const QString& symbolId) {
    // No entry for the exchange means that no fee is applied to any of its symbols, so the answer
    // is false.
    const TextSet* symbols = feeFirstMatching(state.appliedBrokerFeeSymbols, exchange);
    return symbols && symbols->contains(symbolId);
}

bool UserFormStateExchangeGetters::brokerFeeShowsTurnoverForSymbol(const UserFormState& state, const QString& exchange,
                                                                   const QString& symbolId) {
    return feeSymbolShows(state, exchange, symbolId, false);
}

bool UserFormStateExchangeGetters::brokerFeeShowsLotForSymbol(const UserFormState& state, const QString& exchange,
                                                              const QString& symbolId) {
    return feeSymbolShows(state, exchange, symbolId, true);
}

} // namespace brakenvale
