/*
 * Applies brokerage to exchanges in the user form and takes it off again. The functions take a
 * UserFormState and return a changed copy, or the same state when there is nothing to do; the one
 * argument they change in place is the BrokerageTouchedSet. An exchange's marks live in joined
 * sets and in sets per view mode, its amounts in a row plus separate turnover and lot maps per
 * symbol, and these have to move together. The client flow and the other flow keep them by
 * different rules. Automatic applying finds untouched exchanges, groups them by mode, fills unset
 * amounts with "0" and then marks them.
 */
#include "features/users/domain/brokerage_apply_rules.h"

#include "features/users/domain/brokerage_floor_rules.h"
#include "features/users/domain/brokerage_rules.h"
#include "features/users/domain/brokerage_view_modes.h"
#include "features/users/domain/master_symbol_brokerage.h"
#include "features/users/domain/user_form_exchange_getters.h"

#include <algorithm>

namespace brakenvale {
namespace {

using BagGetters = UserFormStateBrokerageGetters;

// These texts serve both as mode values and as keys of the per-mode maps, and they are compared
// exactly, so a changed letter would cut the link to marks already stored.
const QString kBarTurnover = QStringLiteral("Turnover Wise");
const QString kBarLot = QStringLiteral("Lot Wise");
const QString kBarBoth = QStringLiteral("Both");

bool barIsModeLabel(const QString& mode) {
    return mode == kBarTurnover || mode == kBarLot || mode == kBarBoth;
}

// Exchange names are matched by this rule and not by equality. Looking one up directly in a map or
// set can therefore miss an entry stored under another spelling.
bool barNamesMatch(const QString& a, const QString& b) {
    return ExchangeNameRules::exchangeNamesMatch(a, b);
}

bool barMatchesAny(const QString& name, const QStringList& names) {
    for (const QString& candidate : names) {
        if (barNamesMatch(name, candidate))
            return true;
    }
    return false;
}

// Returns the key as it is stored, taking the first match in map order. Writing back under that
// key replaces the entry, where writing under the caller's spelling could add a second one for the
// same exchange.
template <class V>
std::optional<QString> barFirstMatchingKey(const OrderedMap<QString, V>& map, const QString& exchange) {
    for (const QString& key : map.keys()) {
        if (barNamesMatch(key, exchange))
            return key;
    }
    return std::nullopt;
}

// Removes every entry of the set that matches one of the names; true when one went.
bool barRemoveMatching(TextSet& set, const QStringList& names) {
    // The matches are collected first and removed afterwards, so the set is not changed while it
    // is being walked.
    QStringList gone;
    for (const QString& entry : set) {
        if (barMatchesAny(entry, names))
            gone.append(entry);
    }
    for (const QString& entry : gone)
        set.remove(entry);
    return !gone.isEmpty();
}

// The same two-step removal for maps, taking the values away with their keys.
template <class V>
void barRemoveMatchingKeys(OrderedMap<QString, V>& map, const QStringList& names) {
    QStringList gone;
    for (const QString& key : map.keys()) {
        if (barMatchesAny(key, names))
            gone.append(key);
    }
    for (const QString& key : gone)
        map.remove(key);
}

// Takes the exchanges matching `names`, and their symbols, off the applied marks of view `mode`.
void barUnmarkApplied(UserFormState& s, const QString& mode, const QStringList& names) {
    // A mode without an entry is left without one. The set is edited as a copy and then stored,
    // because find returns a pointer into the very map that the insert changes.
    if (const TextSet* set = s.appliedBrokerageExchangesByViewMode.find(mode)) {
        TextSet kept = *set;
        barRemoveMatching(kept, names);
        s.appliedBrokerageExchangesByViewMode.insert(mode, kept);
    }
    if (const TextSetMap* byExchange = s.appliedBrokerageSymbolsByViewMode.find(mode)) {
        TextSetMap kept = *byExchange;
        barRemoveMatchingKeys(kept, names);
        s.appliedBrokerageSymbolsByViewMode.insert(mode, kept);
    }
}

// The client flow's joined sets: every exchange applied under some mode stays applied, and the
// applied symbols are those of the per-mode maps.
void barRecomputeApplied(UserFormState& s) {
    TextSet exchanges = s.appliedBrokerageExchanges;
    s.appliedBrokerageExchangesByViewMode.forEach([&exchanges](const QString&, const TextSet& set) {
        for (const QString& name : set)
            exchanges.insert(name);
    });
    s.appliedBrokerageExchanges = exchanges;
    // Built from empty, so a symbol that no mode's map holds any longer drops out.
    TextSetMap symbols;
    s.appliedBrokerageSymbolsByViewMode.forEach([&symbols](const QString&, const TextSetMap& byExchange) {
        byExchange.forEach([&symbols](const QString& exchange, const TextSet& keys) {
            // Joins the modes by union: symbol X under turnover and Y under lot for the same
            // exchange give X and Y.
            TextSet joined = symbols.value(exchange);
            for (const QString& key : keys)
                joined.insert(key);
            symbols.insert(exchange, joined);
        });
    });
    s.appliedBrokerageSymbols = symbols;
}

// Applying Both also marks the two single modes, so a lookup under either of them finds the
// exchange.
QStringList barTargetModes(const QString& mode) {
    if (mode == kBarBoth)
        return {kBarBoth, kBarTurnover, kBarLot};
    return {mode};
}

} // namespace

// Scans the names one by one, since a set lookup would only find the exact spelling.
bool BrokerageTouchedSet::isTouched(const QString& exchange) const {
    for (const QString& name : m_names) {
        if (barNamesMatch(name, exchange))
            return true;
    }
    return false;
}

// Blank names are ignored, and so is a name that matches one already held; the first spelling
// stays.
void BrokerageTouchedSet::mark(const QString& exchange) {
    const QString name = exchange.trimmed();
    if (!name.isEmpty() && !isTouched(name))
        m_names.insert(name);
}

void BrokerageTouchedSet::markAll(const QStringList& exchanges) {
    for (const QString& exchange : exchanges)
        mark(exchange);
}

// The pointer leads into the given state, so it must not be used after that state is changed or
// destroyed. It is null when no row matches.
const BrokerageData* BrokerageApplyRules::brokerageRow(const UserFormState& state, const QString& exchange) {
    const auto key = barFirstMatchingKey(state.brokerageData, exchange);
    return key ? state.brokerageData.find(*key) : nullptr;
}

// Lists the symbols whose trade settings are loaded for the exchange, leaving out settings that
// give no symbol key. The result is empty when the exchange has no settings.
QStringList BrokerageApplyRules::loadedBrokerageSymbolIds(const UserFormState& state, const QString& exchange) {
    const auto key = barFirstMatchingKey(state.brokerageTradeSymbolSettings, exchange);
    QStringList out;
    if (!key)
        return out;
    // The key was just found in this same map, so find cannot return null here.
    for (const TradeSetting& setting : *state.brokerageTradeSymbolSettings.find(*key)) {
        const QString symbol = BrokerageTradeSettingsUtil::symbolKey(setting);
        if (!symbol.isEmpty())
            out.append(symbol);
    }
    return out;
}

// The exchange's type label is used only when it is exactly one of the three modes; otherwise the
// mode is worked out from the state.
QString BrokerageApplyRules::storedBrokerageMode(const UserFormState& state, const QString& exchange) {
    const QString label = BagGetters::brokerageTypeLabelForExchange(state, exchange);
    if (barIsModeLabel(label))
        return label;
    return BagGetters::applyViewModeForExchange(state, exchange);
}

// Both needs the two amounts, so one missing is enough: a turnover of "5" with no lot amount gives
// true. A missing row counts as unset, and a mode outside the three labels requires nothing.
bool BrokerageApplyRules::requiredBrokerageUnset(const UserFormState& state, const QString& exchange,
                                                 const QString& mode) {
    const BrokerageData* row = brokerageRow(state, exchange);
    auto unset = [row](const QString BrokerageData::*field) {
        return !row || BrokerageTradeSettingsUtil::isUnsetBrokerageAmount(row->*field);
    };
    if ((mode == kBarTurnover || mode == kBarBoth) && unset(&BrokerageData::turnoverWise))
        return true;
    return (mode == kBarLot || mode == kBarBoth) && unset(&BrokerageData::symbolWiseBrk);
}

// Marks the exchanges, and the symbols in symbolTargets, as applied under the mode. No
// symbolTargets at all means the whole exchange, which differs from an empty map: only the first
// makes the other flow spread the exchange's amounts over its loaded symbols.
UserFormState BrokerageApplyRules::withAppliedBrokerageForMode(const UserFormState& state, BrokerageTouchedSet& touched,
                                                               const QStringList& exchanges, const QString& mode,
                                                               const std::optional<TextSetMap>& symbolTargets) {
    // The touched set belongs to the caller and is updated in place, in both flows, so automatic
    // applying will pass these exchanges over from now on.
    touched.markAll(exchanges);
    const QStringList targets = barTargetModes(mode);
    if (BagGetters::isClientBrokerageFlow(state)) {
        // For a single mode the client flow first drops the other mode's marks and amounts. Both
        // needs the two sides, so nothing is cleared for it.
        const UserFormState cleared =
            mode == kBarBoth ? state : clearOppositeBrokerageForApply(state, exchanges, symbolTargets, mode);
        return cleared.copyWith([&](UserFormState& s) {
            for (const QString& target : targets) {
                // Marks are added to those already there, and value gives an empty set for a mode
                // not seen before.
                TextSet set = s.appliedBrokerageExchangesByViewMode.value(target);
                for (const QString& exchange : exchanges)
                    set.insert(exchange);
                s.appliedBrokerageExchangesByViewMode.insert(target, set);
                if (symbolTargets && !symbolTargets->isEmpty()) {
                    TextSetMap byExchange = s.appliedBrokerageSymbolsByViewMode.value(target);
                    symbolTargets->forEach([&byExchange](const QString& exchange, const TextSet& keys) {
                        TextSet joined = byExchange.value(exchange);
                        for (const QString& key : keys)
                            joined.insert(key);
                        byExchange.insert(exchange, joined);
                    });
                    s.appliedBrokerageSymbolsByViewMode.insert(target, byExchange);
                }
            }
            // Has to come last, since it derives the joined sets from the per-mode maps just
            // written.
            barRecomputeApplied(s);
        });
    }
    const UserFormState applied = state.copyWith([&](UserFormState& s) {
        for (const QString& exchange : exchanges)
            s.appliedBrokerageExchanges.insert(exchange);
        // All three modes are visited, not only the targets, so an exchange moves between them.
        // One applied by turnover and now by lot leaves the Turnover Wise and Both sets and joins
        // Lot Wise. Removing by match before inserting also keeps two spellings of one exchange
        // out of a set.
        for (const QString& each : {kBarBoth, kBarTurnover, kBarLot}) {
            TextSet set = s.appliedBrokerageExchangesByViewMode.value(each);
            barRemoveMatching(set, exchanges);
            if (targets.contains(each)) {
                for (const QString& exchange : exchanges)
                    set.insert(exchange);
            }
            s.appliedBrokerageExchangesByViewMode.insert(each, set);
        }
        if (symbolTargets) {
            symbolTargets->forEach([&s](const QString& exchange, const TextSet& keys) {
                TextSet joined = s.appliedBrokerageSymbols.value(exchange);
                for (const QString& key : keys)
                    joined.insert(key);
                s.appliedBrokerageSymbols.insert(exchange, joined);
            });
        }
    });
    // The caller named the symbols, so the exchange's amounts are not copied over the others.
    if (symbolTargets)
        return applied;
    return copyAppliedExchangeOntoLoadedSymbols(applied, exchanges, true);
}

// Keeps a single-mode exchange from holding amounts of the other mode. For turnover it removes the
// lot and Both marks, the row's lot amount and the lot amounts per symbol; for lot it does the
// reverse.
UserFormState BrokerageApplyRules::clearOppositeBrokerageForApply(const UserFormState& state,
                                                                  const QStringList& exchanges,
                                                                  const std::optional<TextSetMap>& symbolTargets,
                                                                  const QString& mode) {
    if (mode == kBarBoth)
        return state;
    QStringList names = exchanges;
    // Exchanges named only through their symbols are cleared too.
    if (symbolTargets)
        names.append(symbolTargets->keys());
    if (names.isEmpty())
        return state;
    const QString opposite = mode == kBarTurnover ? kBarLot : kBarTurnover;
    return state.copyWith([&](UserFormState& s) {
        // The Both mark goes as well, because one of its two amounts is about to be emptied.
        for (const QString& each : {opposite, kBarBoth})
            barUnmarkApplied(s, each, names);
        barRecomputeApplied(s);
        for (const QString& name : names) {
            if (const auto key = barFirstMatchingKey(s.brokerageData, name)) {
                BrokerageData row = s.brokerageData.value(*key);
                // The row itself stays, with the amount of the mode being applied left as it was.
                if (mode == kBarTurnover)
                    row.symbolWiseBrk.clear();
                else
                    row.turnoverWise.clear();
                s.brokerageData.insert(*key, row);
            }
            // Drops the exchange's whole map of turnover amounts per symbol, even when only some
            // of its symbols are being applied.
            if (mode == kBarLot) {
                if (const auto key = barFirstMatchingKey(s.symbolBrokerageData, name))
                    s.symbolBrokerageData.remove(*key);
            } else if (mode == kBarTurnover) {
                if (const auto key = barFirstMatchingKey(s.symbolLotBrokerageData, name))
                    s.symbolLotBrokerageData.remove(*key);
            }
        }
    });
}

// Gives the loaded symbols the amounts of their exchange and marks them applied, outside the
// client flow only. The merge itself is done by MasterExchangeSymbolBrokerage::apply; this method
// gathers its input and stores what it returns.
UserFormState BrokerageApplyRules::copyAppliedExchangeOntoLoadedSymbols(const UserFormState& state,
                                                                        const QStringList& exchanges,
                                                                        bool overwriteApplied) {
    if (BagGetters::isClientBrokerageFlow(state))
        return state;
    // Stays empty until an exchange is really changed, so the given state is returned when nothing
    // applies.
    std::optional<UserFormState> next;
    for (const QString& exchange : exchanges) {
        // Later exchanges build on the result of earlier ones; reading from the original state
        // would lose the previous copies.
        const UserFormState& current = next ? *next : state;
        const std::optional<QString> mode = BagGetters::masterAppliedBrokerageModeForExchange(current, exchange);
        const QStringList symbols = loadedBrokerageSymbolIds(current, exchange);
        // An exchange with no applied mode, or whose symbols are not loaded yet, is skipped.
        if (!mode || symbols.isEmpty())
            continue;
        const BrokerageData* row = brokerageRow(current, exchange);
        const auto appliedKey = barFirstMatchingKey(current.appliedBrokerageSymbols, exchange);
        // When overwriting, the merge is told that no symbol was applied before; otherwise it
        // receives the existing marks.
        const TextSet applied =
            overwriteApplied || !appliedKey ? TextSet() : current.appliedBrokerageSymbols.value(*appliedKey);
        const auto turnoverKey = barFirstMatchingKey(current.symbolBrokerageData, exchange);
        const auto lotKey = barFirstMatchingKey(current.symbolLotBrokerageData, exchange);
        const MasterSymbolBrokerageResult merged = MasterExchangeSymbolBrokerage::apply(
            applied, lotKey ? current.symbolLotBrokerageData.value(*lotKey) : TextMap(),
            row ? row->symbolWiseBrk : QString(), symbols,
            turnoverKey ? current.symbolBrokerageData.value(*turnoverKey) : TextMap(),
            row ? row->turnoverWise : QString(), *mode);
        // After the first changed exchange, row points into next, so it must not be read once this
        // assignment is done.
        next = current.copyWith([&](UserFormState& s) {
            // Stores under the existing spelling when there is one, and under the caller's name
            // only for a new entry.
            s.symbolBrokerageData.insert(turnoverKey.value_or(exchange), merged.turnoverBySymbol);
            s.symbolLotBrokerageData.insert(lotKey.value_or(exchange), merged.lotBySymbol);
            const QString key = appliedKey.value_or(exchange);
            TextSet joined = s.appliedBrokerageSymbols.value(key);
            for (const QString& symbol : merged.handledSymbolIds)
                joined.insert(symbol);
            s.appliedBrokerageSymbols.insert(key, joined);
        });
    }
    return next ? *next : state;
}

// Raises applied symbols' amounts to their own floors, and only where the exchange's amount is no
// higher than the exchange floor. With exchange amount 2 and floor 2, a symbol at 2 whose floor is
// 3 becomes 3; with exchange amount 5 nothing is raised.
UserFormState BrokerageApplyRules::withSymbolAmountsAtLeastTheirFloors(const UserFormState& state,
                                                                       const QString& exchange) {
    const auto appliedKey = barFirstMatchingKey(state.appliedBrokerageSymbols, exchange);
    if (!appliedKey)
        return state;
    const TextSet symbols = state.appliedBrokerageSymbols.value(*appliedKey);
    UserFormState next = state;
    bool changed = false;
    const BrokerageData* row = brokerageRow(state, exchange);
    // Runs once for turnover and once for lot, on the matching map of next. Without amounts for
    // the exchange or without its row there is nothing to compare.
    const auto raise = [&](TextMapMap& amounts, bool lot) {
        const auto key = barFirstMatchingKey(amounts, exchange);
        if (!key || !row)
            return;
        const std::optional<BrokerageNumber> offered =
            BrokerageNumber::parse(lot ? row->symbolWiseBrk : row->turnoverWise);
        const BrokerageFloorRules::OptNumber exchangeFloor =
            lot ? BrokerageFloorRules::effectiveLotMinForExchange(state, exchange)
                : BrokerageFloorRules::effectiveTurnoverMinForExchange(state, exchange);
        // Stops when the exchange's amount is above its floor or, with no floor, above zero. An
        // amount that cannot be parsed stops it too.
        if (!offered || (exchangeFloor && *offered > *exchangeFloor) || (!exchangeFloor && offered->asDouble() > 0))
            return;
        TextMap bySymbol = amounts.value(*key);
        for (const QString& symbol : symbols) {
            const std::optional<BrokerageNumber> amount = BrokerageNumber::parse(bySymbol.value(symbol));
            // A symbol with no readable amount is left as it is and is not given the floor.
            if (!amount)
                continue;
            // Floors are read from the original state, so raising one amount cannot shift the
            // floor of the next.
            const BrokerageFloorRules::OptNumber floor =
                lot ? BrokerageFloorRules::effectiveSymbolLotMinFor(state, exchange, symbol)
                    : BrokerageFloorRules::effectiveSymbolTurnoverMinFor(state, exchange, symbol);
            if (floor && *amount < *floor) {
                bySymbol.insert(symbol, floor->toText());
                changed = true;
            }
        }
        amounts.insert(*key, bySymbol);
    };
    raise(next.symbolBrokerageData, false);
    raise(next.symbolLotBrokerageData, true);
    // The maps may have been written back without a difference, so the flag decides which state to
    // return.
    return changed ? next : state;
}

// Outside the client flow the exchange loses its marks in every view, whatever the mode, and keeps
// its amounts. In the client flow only the marks of the given mode go, and that mode's amounts are
// cleared with them.
UserFormState BrokerageApplyRules::removeAppliedBrokerageForExchange(const UserFormState& state,
                                                                     const QString& exchange, const QString& mode) {
    const QStringList names{exchange};
    if (!BagGetters::isClientBrokerageFlow(state)) {
        return state.copyWith([&](UserFormState& s) {
            barRemoveMatching(s.appliedBrokerageExchanges, names);
            for (const QString& key : s.appliedBrokerageExchangesByViewMode.keys()) {
                TextSet set = s.appliedBrokerageExchangesByViewMode.value(key);
                // Only sets that really lost an entry are written back.
                if (barRemoveMatching(set, names))
                    s.appliedBrokerageExchangesByViewMode.insert(key, set);
            }
        });
    }
    const UserFormState removed = state.copyWith([&](UserFormState& s) {
        // Removing Both takes the marks off the two single modes as well, mirroring how they were
        // set.
        for (const QString& each : barTargetModes(mode))
            barUnmarkApplied(s, each, names);
        barRecomputeApplied(s);
    });
    return clearBrokerageValuesForExchangeOnMode(removed, exchange, mode);
}

// Empties the amounts of the mode, or of both sides for Both. A symbolId narrows only the maps per
// symbol; the amount in the exchange's row is cleared either way.
UserFormState BrokerageApplyRules::clearBrokerageValuesForExchangeOnMode(const UserFormState& state,
                                                                         const QString& exchange, const QString& mode,
                                                                         const std::optional<QString>& symbolId) {
    const bool turnover = mode == kBarTurnover || mode == kBarBoth;
    const bool lot = mode == kBarLot || mode == kBarBoth;
    auto clearSymbols = [&exchange, &symbolId](TextMapMap& amounts) {
        // Walks a copy of the keys, because the loop removes entries from the map. It handles
        // every matching key, not just the first.
        for (const QString& key : QStringList(amounts.keys())) {
            if (!barNamesMatch(key, exchange))
                continue;
            if (!symbolId) {
                amounts.remove(key);
                continue;
            }
            TextMap bySymbol = amounts.value(key);
            bySymbol.remove(*symbolId);
            // Removes the exchange's entry with its last symbol, so no empty map is left behind.
            if (bySymbol.isEmpty())
                amounts.remove(key);
            else
                amounts.insert(key, bySymbol);
        }
    };
    return state.copyWith([&](UserFormState& s) {
        if (const auto key = barFirstMatchingKey(s.brokerageData, exchange)) {
            BrokerageData row = s.brokerageData.value(*key);
            if (turnover)
                row.turnoverWise.clear();
            if (lot)
                row.symbolWiseBrk.clear();
            s.brokerageData.insert(*key, row);
        }
        if (turnover)
            clearSymbols(s.symbolBrokerageData);
        if (lot)
            clearSymbols(s.symbolLotBrokerageData);
    });
}

// Writes "0" where the mode needs an amount and none is set. For Lot Wise, an unset lot amount
// becomes "0" while an unset turnover amount stays as it is. An unknown mode changes nothing.
UserFormState BrokerageApplyRules::zeroDefaultUnsetBrokerage(const UserFormState& state, const TextSet& exchanges,
                                                             const QString& mode) {
    if (exchanges.isEmpty() || !barIsModeLabel(mode))
        return state;
    const bool fillTurnover = mode == kBarTurnover || mode == kBarBoth;
    const bool fillLot = mode == kBarLot || mode == kBarBoth;
    auto filled = [](const QString& amount) {
        // Amounts that are set keep their value but lose surrounding spaces, which can also count
        // as a change.
        return BrokerageTradeSettingsUtil::isUnsetBrokerageAmount(amount) ? QStringLiteral("0") : amount.trimmed();
    };
    OrderedMap<QString, BrokerageData> rows = state.brokerageData;
    bool written = false;
    for (const QString& exchange : exchanges) {
        // Searches the working copy and not the state, so a row added earlier in this loop is
        // found again under another spelling.
        const auto key = barFirstMatchingKey(rows, exchange);
        if (key) {
            const BrokerageData old = rows.value(*key);
            BrokerageData row = old;
            if (fillTurnover)
                row.turnoverWise = filled(old.turnoverWise);
            if (fillLot)
                row.symbolWiseBrk = filled(old.symbolWiseBrk);
            // An unchanged row does not count as written, so a call that fills nothing returns the
            // state as given.
            if (row == old)
                continue;
            rows.insert(*key, row);
        } else {
            BrokerageData row;
            row.exchange = exchange;
            row.brokerageType = BagGetters::brokerageTypeLabelForExchange(state, exchange);
            // The side the mode does not use is left empty and not set to zero.
            row.turnoverWise = fillTurnover ? QStringLiteral("0") : QString();
            row.symbolWiseBrk = fillLot ? QStringLiteral("0") : QString();
            rows.insert(exchange, row);
        }
        written = true;
    }
    if (!written)
        return state;
    return state.copyWith([&rows](UserFormState& s) { s.brokerageData = rows; });
}

// Fills missing amounts of exchanges that are already applied, without touching any marks. In edit
// mode the state is returned as it is, so no zeros are put in for an existing user.
UserFormState BrokerageApplyRules::coerceAppliedUnsetBrokerage(const UserFormState& state) {
    if (state.isEditMode)
        return state;
    TextSet applied = state.appliedBrokerageExchanges;
    // Joins the per-mode sets in, so an exchange marked only under one mode is covered too.
    state.appliedBrokerageExchangesByViewMode.forEach([&applied](const QString&, const TextSet& set) {
        for (const QString& name : set)
            applied.insert(name);
    });
    if (applied.isEmpty())
        return state;
    const bool client = BagGetters::isClientBrokerageFlow(state);
    OrderedMap<QString, TextSet> groups;
    for (const QString& exchange : applied) {
        std::optional<QString> mode = client ? BagGetters::appliedBrokerageViewModeForExchange(state, exchange)
                                             : BagGetters::masterAppliedBrokerageModeForExchange(state, exchange);
        // The mode it was applied under decides which amounts are needed; the stored mode is only
        // the fallback.
        const QString key = mode.value_or(storedBrokerageMode(state, exchange));
        TextSet group = groups.value(key);
        group.insert(exchange);
        groups.insert(key, group);
    }
    UserFormState next = state;
    // The groups were all formed from the original state, and the fills then build on one another.
    groups.forEach(
        [&next](const QString& mode, const TextSet& group) { next = zeroDefaultUnsetBrokerage(next, group, mode); });
    return next;
}

// Gives selected exchanges with a missing required amount a zero, and applies those that were not
// applied yet. Skipped in edit mode, like the other zero defaults.
UserFormState BrokerageApplyRules::applyZeroDefaultForUnsetSelection(const UserFormState& state,
                                                                     BrokerageTouchedSet& touched,
                                                                     const QStringList& exchanges) {
    if (state.isEditMode || exchanges.isEmpty())
        return state;
    const bool client = BagGetters::isClientBrokerageFlow(state);
    UserFormState next = state;
    OrderedMap<QString, QStringList> groups;
    for (const QString& exchange : exchanges) {
        const QString mode = storedBrokerageMode(next, exchange);
        // An exchange whose amounts are already set is passed over entirely: not filled, not
        // marked and not added to the touched set.
        if (!requiredBrokerageUnset(next, exchange, mode))
            continue;
        next = zeroDefaultUnsetBrokerage(next, TextSet{exchange}, mode);
        const bool alreadyApplied = client ? BagGetters::appliedBrokerageViewModeForExchange(next, exchange).has_value()
                                           : BagGetters::masterAppliedBrokerageModeForExchange(next, exchange) ||
                                                 BagGetters::isAppliedBrokerageExchange(next, exchange);
        // One that is already applied gets its zero but keeps its marks as they are.
        if (!alreadyApplied) {
            QStringList group = groups.value(mode);
            group.append(exchange);
            groups.insert(mode, group);
        }
    }
    // Marks are set after the loop, one call per mode, when every zero is in place to be copied
    // onto the symbols.
    groups.forEach([&next, &touched](const QString& mode, const QStringList& group) {
        next = withAppliedBrokerageForMode(next, touched, group, mode);
    });
    return next;
}

// Returns trimmed names in their given order, without blanks and without those that match a
// touched name. With "B" touched, " A ", "" and "B" leave just "A". Repeated names are not merged.
QStringList BrokerageAutoApplySelection::pendingExchanges(const QStringList& exchanges,
                                                          const BrokerageTouchedSet& touched) {
    QStringList out;
    for (const QString& name : exchanges) {
        const QString trimmed = name.trimmed();
        if (trimmed.isEmpty() || BagGetters::textSetHoldsMatch(touched.names(), trimmed))
            continue;
        out.append(trimmed);
    }
    return out;
}

// Puts the exchanges that fit the current mode first, then the rest by their own mode in order of
// first appearance. In Lot Wise with A and C fitting and B and D turnover, the result is Lot Wise
// with A, C and then Turnover Wise with B, D.
QList<BrokerageArrivalApplyGroup> BrokerageAutoApplySelection::arrivalGroups(
    const QString& currentMode, const std::function<QString(const QString&)>& modeOfExchange,
    const QStringList& pending, const std::function<bool(const QString&)>& matchesCurrentMode) {
    BrokerageArrivalApplyGroup current{currentMode, {}};
    QList<BrokerageArrivalApplyGroup> keyed;
    for (const QString& exchange : pending) {
        if (matchesCurrentMode(exchange)) {
            current.groupExchanges.append(exchange);
            continue;
        }
        const QString mode = modeOfExchange(exchange).trimmed();
        // Without a mode of its own the exchange joins no group, so the caller neither applies it
        // nor marks it touched.
        if (mode.isEmpty())
            continue;
        auto found = std::find_if(keyed.begin(), keyed.end(),
                                  [&](const BrokerageArrivalApplyGroup& g) { return g.groupMode == mode; });
        if (found == keyed.end())
            keyed.append({mode, {exchange}});
        else
            found->groupExchanges.append(exchange);
    }
    QList<BrokerageArrivalApplyGroup> out;
    // A group for the current mode is added only when it has exchanges, so the caller gets no
    // empty group.
    if (!current.groupExchanges.isEmpty())
        out.append(current);
    out.append(keyed);
    return out;
}

// Applies the listed exchanges nobody has touched yet. Since applying marks them touched, a later
// call passes them over and handles only new arrivals.
UserFormState BrokerageAutoApplySelection::withUntouchedBrokerageApplied(const UserFormState& state,
                                                                         BrokerageTouchedSet& touched) {
    if (state.isEditMode)
        return state;
    const bool combined = BagGetters::usesCombinedBrokerageList(state);
    QStringList rows;
    // While a single exchange is selected the list stays empty, so nothing new is applied and only
    // the last step has work.
    if (!state.selectedBrokerageExchange)
        rows = combined ? BagGetters::combinedBrokerageExchangeNames(state)
                        : BagGetters::visibleBrokerageExchangeNames(state);
    const QStringList pending = pendingExchanges(rows, touched);
    UserFormState next = state;
    const QString mode = state.brokerageViewMode;
    const auto apply = [&](const QStringList& exchanges, const QString& groupMode) {
        TextSet names;
        for (const QString& name : exchanges)
            names.insert(name);
        // The zeros must be written before the marking, which copies the exchange's amounts onto
        // its loaded symbols outside the client flow. The other way round, the symbols would be
        // given the unset amounts.
        next = BrokerageApplyRules::zeroDefaultUnsetBrokerage(next, names, groupMode);
        next = BrokerageApplyRules::withAppliedBrokerageForMode(next, touched, exchanges, groupMode);
    };
    if (!pending.isEmpty() && !combined) {
        // Outside the combined list, all pending exchanges are applied under the mode in view.
        apply(pending, mode);
    } else if (!pending.isEmpty()) {
        const bool client = BagGetters::isClientBrokerageFlow(state);
        const auto matches = [&](const QString& exchange) {
            // The client flow asks which amount the exchange shows, and any mode other than Lot
            // Wise is tested as turnover. The literal must stay equal to kBarLot.
            if (client)
                return mode == u"Lot Wise" ? BagGetters::exchangeShowsLot(next, exchange)
                                           : BagGetters::exchangeShowsTurnover(next, exchange);
            return BagGetters::exchangeSupportsBrokerageMode(next, exchange, mode);
        };
        const auto modeOf = [&](const QString& exchange) {
            return BagGetters::applyViewModeForExchange(next, exchange);
        };
        // The groups are complete before the first one is applied, so applying one cannot move an
        // exchange to another group, even though the lambdas read next.
        for (const BrokerageArrivalApplyGroup& group : arrivalGroups(mode, modeOf, pending, matches))
            apply(group.groupExchanges, group.groupMode);
    }
    // Also runs when nothing was pending, so exchanges applied earlier still get zeros for missing
    // amounts.
    return BrokerageApplyRules::coerceAppliedUnsetBrokerage(next);
}

} // namespace brakenvale
