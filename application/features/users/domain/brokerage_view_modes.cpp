/*
 * Answers questions about the brokerage part of a user form state: which exchanges are listed,
 * which view modes are open, what has been applied, and which amounts a save carries. Everything
 * is worked out from the state passed in; where a selection has to grow, a changed copy is
 * returned. The parent's type for an exchange, narrowed by the exchange's own type, becomes a
 * label, and that label decides which amounts an exchange shows, which modes it supports and how
 * it is applied. Clients, masters and other users take different branches: clients are applied per
 * view mode with one kind per exchange, while masters may also hold both kinds at once.
 */
#include "features/users/domain/brokerage_view_modes.h"

#include "core/utils/user_roles.h"
#include "features/users/domain/brokerage_rules.h"
#include "features/users/domain/user_form_exchange_getters.h"

namespace brakenvale {
namespace {

using BrkUtil = BrokerageTradeSettingsUtil;
using Getters = UserFormStateBrokerageGetters;

// These labels are compared as plain text with `apiTypeToLabel` results and `brokerageViewMode`,
// and they are also the keys of the applied-by-view-mode maps. Changing a spelling here alone
// would make those comparisons and lookups miss.
const QString kBvmTurnover = QStringLiteral("Turnover Wise");
const QString kBvmLot = QStringLiteral("Lot Wise");
const QString kBvmBoth = QStringLiteral("Both");
// A market kind, not a view mode; it is compared with `marketKind` only.
const QString kBvmEquity = QStringLiteral("EQUITY");

bool bvmNamesMatch(const QString& a, const QString& b) {
    return ExchangeNameRules::exchangeNamesMatch(a, b);
}

// The first entry of a map whose key matches the exchange.
template <class V>
const V* bvmFirstMatching(const OrderedMap<QString, V>& map, const QString& exchange) {
    // Scans in key order and stops at the first match, so with two spellings of one exchange the
    // earlier key wins. The result points into the map and must not outlive it or a change to it.
    for (const QString& key : map.keys()) {
        if (bvmNamesMatch(key, exchange))
            return map.find(key);
    }
    return nullptr;
}

// The mode must equal a map key exactly, while the exchange goes through the name-matching rule. A
// mode with no entry counts as not applied.
bool bvmModeSetHolds(const UserFormState& state, const QString& mode, const QString& exchange) {
    const TextSet* set = state.appliedBrokerageExchangesByViewMode.find(mode);
    return set && Getters::textSetHoldsMatch(*set, exchange);
}

// Some exchange entry of the mode's symbol map matching the exchange holds the symbol.
bool bvmModeSymbolsHold(const UserFormState& state, const QString& mode, const QString& exchange,
                        const QString& symbolKey) {
    const TextSetMap* byExchange = state.appliedBrokerageSymbolsByViewMode.find(mode);
    if (!byExchange)
        return false;
    // A matching key that lacks the symbol does not end the search, so symbols stored under two
    // spellings of the same exchange are both found.
    for (const QString& key : byExchange->keys()) {
        if (bvmNamesMatch(key, exchange) && byExchange->find(key)->contains(symbolKey))
            return true;
    }
    return false;
}

// An absent mode equals none of the labels and falls through to the plain "Applied".
QString bvmClientStatusText(const std::optional<QString>& mode) {
    if (mode == kBvmLot)
        return QStringLiteral("Applied Lot Wise");
    if (mode == kBvmBoth)
        return QStringLiteral("Applied Turnover Wise / Lot Wise");
    if (mode == kBvmTurnover)
        return QStringLiteral("Applied Turnover Wise");
    return QStringLiteral("Applied");
}

// Only the test trims; the text itself comes back with its blanks intact.
std::optional<QString> bvmNonBlank(const std::optional<QString>& text) {
    if (text && !text->trimmed().isEmpty())
        return text;
    return std::nullopt;
}

} // namespace

bool UserFormStateBrokerageGetters::isClientBrokerageFlow(const UserFormState& state) {
    return UserRoles::kindOf(state.userType) == UserRoleKind::client;
}

// Users outside these two kinds work with a list filtered by the current view mode instead of one
// list for all modes.
bool UserFormStateBrokerageGetters::usesCombinedBrokerageList(const UserFormState& state) {
    return isClientBrokerageFlow(state) || isMasterBrokerageFlow(state);
}

bool UserFormStateBrokerageGetters::isMasterBrokerageFlow(const UserFormState& state) {
    return UserRoles::kindOf(state.userType) == UserRoleKind::master;
}

// A linear scan rather than a set lookup, because two spellings that name the same exchange need
// not be equal as text.
bool UserFormStateBrokerageGetters::textSetHoldsMatch(const TextSet& set, const QString& exchange) {
    for (const QString& name : set) {
        if (bvmNamesMatch(name, exchange))
            return true;
    }
    return false;
}

const BrokerageData* UserFormStateBrokerageGetters::brokerageRowForExchange(const UserFormState& state,
                                                                            const QString& exchange) {
    // The exact key goes first so that a row stored under this very spelling is preferred to an
    // earlier key that merely matches. The pointer refers to the state's own map.
    if (const BrokerageData* exact = state.brokerageData.find(exchange))
        return exact;
    return bvmFirstMatching(state.brokerageData, exchange);
}

const TradeSetting* UserFormStateBrokerageGetters::tradeSettingForExchange(const UserFormState& state,
                                                                           const QString& exchange) {
    return UserFormStateExchangeGetters::tradeSettingForExchange(state, exchange);
}

// Returns a copy of the open exchange's symbols, and an empty list when no exchange is open, the
// name is blank or no symbols are stored for it.
QList<TradeSetting> UserFormStateBrokerageGetters::currentBrokerageTradeSymbols(const UserFormState& state) {
    const QString open = state.selectedBrokerageExchange.value_or(QString()).trimmed();
    if (open.isEmpty())
        return {};
    const QList<TradeSetting>* symbols = bvmFirstMatching(state.brokerageTradeSymbolSettings, open);
    return symbols ? *symbols : QList<TradeSetting>();
}

std::optional<TradeSetting> UserFormStateBrokerageGetters::tradeSymbolSetting(const UserFormState& state,
                                                                              const QString& symbolKey) {
    const QString open = state.selectedBrokerageExchange.value_or(QString()).trimmed();
    if (open.isEmpty())
        return std::nullopt;
    const QList<TradeSetting>* symbols = bvmFirstMatching(state.brokerageTradeSymbolSettings, open);
    if (!symbols)
        return std::nullopt;
    // Keys are compared as `symbolKey` builds them, so callers must pass a key made by that same
    // function. The first symbol with the key wins.
    for (const TradeSetting& setting : *symbols) {
        if (BrkUtil::symbolKey(setting) == symbolKey)
            return setting;
    }
    return std::nullopt;
}

// Gives what the parent allows, cut down by the exchange's own type: a parent with BOTH over a
// lot-wise exchange yields the lot-wise type. None means the parent sets no type for this id, and
// callers then fall back to other sources.
std::optional<QString> UserFormStateBrokerageGetters::parentSourceBrokerageTypeForExchangeId(const UserFormState& state,
                                                                                             qint64 exchangeId) {
    // Callers pass 0 for an id they could not read or find, which ends here as no parent type.
    if (exchangeId <= 0)
        return std::nullopt;
    // The map is keyed by the id as decimal text, so id 12 is looked up as "12".
    const UserDetailsBrokerageSettingConstraint* parent =
        state.parentBrokerageSettingsByExchangeId.find(QString::number(exchangeId));
    if (!parent)
        return std::nullopt;
    const QString parentType = parent->effectiveBrokerageType().trimmed();
    if (parentType.isEmpty())
        return std::nullopt;
    for (const TradeSetting& setting : state.brokerageTradeSettings) {
        if (setting.exchangeId == exchangeId)
            return BrkUtil::narrowerBrokerageType(parentType, setting.brokerageType);
    }
    // No setting carries this id, so there is no own type to narrow by and the parent's type is
    // passed on alone.
    return BrkUtil::narrowerBrokerageType(parentType, std::nullopt);
}

bool UserFormStateBrokerageGetters::matchesAllowedExchangeName(const UserFormState& state, const QString& name) {
    // Binary names are refused before the comparison, as the list below holds non-binary names
    // only.
    if (ExchangeNameRules::isBinaryExchangeAllowName(name))
        return false;
    for (const QString& allowed : UserFormStateExchangeGetters::nonBinaryAllowedExchangeNames(state)) {
        if (bvmNamesMatch(allowed, name))
            return true;
    }
    return false;
}

// The base list for the other exchange lists. It keeps the order of `brokerageTradeSettings`, not
// that of the allowed names, and is empty when no non-binary exchange is allowed.
QList<TradeSetting>
UserFormStateBrokerageGetters::brokerageTradeSettingsForAllowedExchanges(const UserFormState& state) {
    const QStringList allowed = UserFormStateExchangeGetters::nonBinaryAllowedExchangeNames(state);
    QList<TradeSetting> out;
    if (allowed.isEmpty())
        return out;
    for (const TradeSetting& setting : state.brokerageTradeSettings) {
        // Equity rows are left out even when their exchange name is allowed.
        if (setting.marketKind == kBvmEquity || ExchangeNameRules::isBinaryExchangeAllowName(setting.exchange))
            continue;
        for (const QString& name : allowed) {
            if (bvmNamesMatch(name, setting.exchange)) {
                out.append(setting);
                // Stops at the first hit; otherwise a setting matching two allowed names would be
                // listed twice.
                break;
            }
        }
    }
    return out;
}

QStringList UserFormStateBrokerageGetters::combinedBrokerageExchangeNames(const UserFormState& state) {
    QStringList out;
    for (const TradeSetting& setting : brokerageTradeSettingsForAllowedExchanges(state))
        out.append(setting.exchange);
    return out;
}

// Narrows the base list to settings that fit the current view mode, with a separate matching rule
// for clients. It tests the setting's own type, not the type narrowed by the parent.
QList<TradeSetting> UserFormStateBrokerageGetters::allowedBrokerageTradeSettings(const UserFormState& state) {
    const bool client = isClientBrokerageFlow(state);
    QList<TradeSetting> out;
    for (const TradeSetting& setting : brokerageTradeSettingsForAllowedExchanges(state)) {
        const bool listed = client
                                ? BrkUtil::matchesViewModeForClientFlow(setting.brokerageType, state.brokerageViewMode)
                                : BrkUtil::matchesViewMode(setting.brokerageType, state.brokerageViewMode);
        if (listed)
            out.append(setting);
    }
    return out;
}

QStringList UserFormStateBrokerageGetters::visibleBrokerageExchangeNames(const UserFormState& state) {
    QStringList out;
    for (const TradeSetting& setting : allowedBrokerageTradeSettings(state))
        out.append(setting.exchange);
    return out;
}

bool UserFormStateBrokerageGetters::isBrokerageExchangeSelected(const UserFormState& state, const QString& exchange) {
    return textSetHoldsMatch(state.selectedBrokerageExchanges, exchange);
}

// The label the rest of the mode logic relies on. Sources are tried in order: equity is
// turnover-wise whatever its type says, then the narrowed parent type, then the setting's own
// type.
QString UserFormStateBrokerageGetters::brokerageTypeLabelForExchange(const UserFormState& state,
                                                                     const QString& exchange) {
    const TradeSetting* setting = tradeSettingForExchange(state, exchange);
    // An unknown exchange gets "-", which makes both `exchangeShowsLot` and
    // `exchangeShowsTurnover` answer false.
    if (!setting)
        return QStringLiteral("-");
    if (setting->marketKind == kBvmEquity)
        return kBvmTurnover;
    if (const auto parent = bvmNonBlank(parentSourceBrokerageTypeForExchangeId(state, setting->exchangeId)))
        return BrkUtil::apiTypeToLabel(parent);
    return BrkUtil::apiTypeToLabel(setting->brokerageType);
}

bool UserFormStateBrokerageGetters::exchangeShowsLot(const UserFormState& state, const QString& exchange) {
    const QString label = brokerageTypeLabelForExchange(state, exchange);
    return label == kBvmLot || label == kBvmBoth;
}

bool UserFormStateBrokerageGetters::exchangeShowsTurnover(const UserFormState& state, const QString& exchange) {
    const QString label = brokerageTypeLabelForExchange(state, exchange);
    return label == kBvmTurnover || label == kBvmBoth;
}

// "Both" needs the two kinds together, so a lot-wise exchange fails it. Any mode other than "Both"
// and "Lot Wise" is tested as turnover.
bool UserFormStateBrokerageGetters::exchangeSupportsBrokerageMode(const UserFormState& state, const QString& exchange,
                                                                  const QString& mode) {
    if (mode == kBvmBoth)
        return exchangeShowsLot(state, exchange) && exchangeShowsTurnover(state, exchange);
    if (mode == kBvmLot)
        return exchangeShowsLot(state, exchange);
    return exchangeShowsTurnover(state, exchange);
}

// Without the combined list the exchanges were already filtered by view mode, so the answer is
// simply true; in the combined list, exchanges that do not fit the mode also appear and need the
// test.
bool UserFormStateBrokerageGetters::brokerageSupportsCurrentMode(const UserFormState& state, const QString& exchange) {
    if (!usesCombinedBrokerageList(state))
        return true;
    return exchangeSupportsBrokerageMode(state, exchange, state.brokerageViewMode);
}

namespace {

// The parent's type for the first allowed non-binary exchange named like `open`; none when that
// one has no parent type.
std::optional<QString> bvmAllowedItemParentType(const UserFormState& state, const QString& open) {
    for (const ExchangeAllowItem& item : UserFormStateExchangeGetters::nonBinaryAllowedExchangeItems(state)) {
        if (!bvmNamesMatch(item.exchangeName, open))
            continue;
        // The id is text here. If it does not parse, 0 is passed on and gives no parent type; " 7
        // " is trimmed and read as 7.
        bool ok = false;
        const qint64 id = item.exchangeId.trimmed().toLongLong(&ok);
        return bvmNonBlank(UserFormStateBrokerageGetters::parentSourceBrokerageTypeForExchangeId(state, ok ? id : 0));
    }
    return std::nullopt;
}

} // namespace

// Collects one entry per allowed exchange that has a parent type, so the same type may occur
// several times.
QStringList UserFormStateBrokerageGetters::allowedParentBrokerageTypes(const UserFormState& state) {
    QStringList types;
    for (const ExchangeAllowItem& item : UserFormStateExchangeGetters::nonBinaryAllowedExchangeItems(state)) {
        bool ok = false;
        const qint64 id = item.exchangeId.trimmed().toLongLong(&ok);
        if (const auto type = bvmNonBlank(parentSourceBrokerageTypeForExchangeId(state, ok ? id : 0)))
            types.append(*type);
    }
    // With no type found through the allowed exchanges, the types of all parent settings are used
    // instead. These are taken as they stand, not narrowed by an exchange's own type.
    if (types.isEmpty()) {
        state.parentBrokerageSettingsByExchangeId.forEach(
            [&types](const QString&, const UserDetailsBrokerageSettingConstraint& parent) {
                types.append(parent.effectiveBrokerageType());
            });
    }
    return types;
}

// With an exchange open, its own parent type is the sole source, so the result has one entry; the
// types of all allowed exchanges serve only when none is found for it.
QStringList UserFormStateBrokerageGetters::parentBrokerageSources(const UserFormState& state) {
    const QString open = state.selectedBrokerageExchange.value_or(QString()).trimmed();
    if (!open.isEmpty()) {
        const TradeSetting* setting = tradeSettingForExchange(state, open);
        // An id below 1, or an id without a parent type, is not final here: the allowed exchange
        // of the same name is tried next.
        if (setting && setting->exchangeId >= 1)
            if (const auto type = bvmNonBlank(parentSourceBrokerageTypeForExchangeId(state, setting->exchangeId)))
                return {*type};
        if (const auto type = bvmAllowedItemParentType(state, open))
            return {*type};
    }
    return allowedParentBrokerageTypes(state);
}

// Corrects the stored mode against the parent sources without changing the state; the caller
// decides whether to store the result.
QString UserFormStateBrokerageGetters::normalizedBrokerageViewMode(const UserFormState& state) {
    return BrkUtil::normalizeViewModeForParent(isClientBrokerageFlow(state), state.brokerageViewMode,
                                               parentBrokerageSources(state));
}

QStringList UserFormStateBrokerageGetters::allowedBrokerageViewModes(const UserFormState& state) {
    QStringList modes = BrkUtil::allowedViewModesFromParentSources(allowedParentBrokerageTypes(state));
    // A client holds one kind per exchange, so "Both" is not offered even if the parent types
    // allow it.
    if (isClientBrokerageFlow(state))
        modes.removeAll(kBvmBoth);
    return modes;
}

// The modes to offer for the open exchange, or the general list when none is open. Its parent type
// decides if there is one; otherwise the general list stands in.
QStringList UserFormStateBrokerageGetters::effectiveBrokerageViewModes(const UserFormState& state) {
    const QString open = state.selectedBrokerageExchange.value_or(QString()).trimmed();
    if (open.isEmpty())
        return allowedBrokerageViewModes(state);
    const bool client = isClientBrokerageFlow(state);
    auto modesOf = [client](const QString& parentType) {
        return client ? BrkUtil::viewModesForClientParentSource(parentType)
                      : BrkUtil::viewModesForParentSource(parentType);
    };
    QStringList modes;
    const TradeSetting* setting = tradeSettingForExchange(state, open);
    // A setting with an id settles the matter: if it has no parent type the general list is used,
    // and the allowed exchange of the same name is consulted only in the other branch.
    if (setting && setting->exchangeId >= 1) {
        const auto parent = bvmNonBlank(parentSourceBrokerageTypeForExchangeId(state, setting->exchangeId));
        modes = parent ? modesOf(*parent) : allowedBrokerageViewModes(state);
    } else {
        modes = allowedBrokerageViewModes(state);
        if (const auto parent = bvmAllowedItemParentType(state, open))
            modes = modesOf(*parent);
    }
    if (client)
        modes.removeAll(kBvmBoth);
    return modes;
}

// Picks the mode under which an apply is recorded. For a client the label and the current view
// mode decide; for other users the label decides, and for "Both" the amounts already typed do.
QString UserFormStateBrokerageGetters::applyViewModeForExchange(const UserFormState& state, const QString& exchange) {
    const QString label = brokerageTypeLabelForExchange(state, exchange);
    if (isClientBrokerageFlow(state)) {
        // A label with a single kind overrides the current view mode. Below this point the label
        // is "Both", "-" or an unknown type's text.
        if (label == kBvmLot || label == kBvmTurnover)
            return label;
        const bool lot = exchangeShowsLot(state, exchange);
        if (state.brokerageViewMode == kBvmLot && lot)
            return kBvmLot;
        if (exchangeShowsTurnover(state, exchange))
            return kBvmTurnover;
        if (lot)
            return kBvmLot;
        // Reached when the label shows neither kind, as with "-": the current mode is kept if it
        // is "Lot Wise", and anything else becomes turnover.
        return state.brokerageViewMode == kBvmLot ? kBvmLot : kBvmTurnover;
    }
    // This lookup takes the name exactly as keyed in `brokerageData`, unlike
    // `brokerageRowForExchange`. Without a row both amounts count as blank.
    const BrokerageData* row = state.brokerageData.find(exchange);
    const bool hasTurnover = row && !row->turnoverWise.trimmed().isEmpty();
    const bool hasLot = row && !row->symbolWiseBrk.trimmed().isEmpty();
    if (label == kBvmLot)
        return kBvmLot;
    // With turnover "500" and a blank lot amount the result is "Turnover Wise"; with both filled,
    // or both blank, it stays "Both".
    if (label == kBvmBoth) {
        if (hasLot && !hasTurnover)
            return kBvmLot;
        if (hasTurnover && !hasLot)
            return kBvmTurnover;
        return kBvmBoth;
    }
    if (label == kBvmTurnover)
        return kBvmTurnover;
    // Only "-" and unknown type texts get here; turnover is the default unless the lot amount
    // alone is filled.
    return hasLot && !hasTurnover ? kBvmLot : kBvmTurnover;
}

bool UserFormStateBrokerageGetters::isAppliedBrokerageExchange(const UserFormState& state, const QString& exchange) {
    return textSetHoldsMatch(state.appliedBrokerageExchanges, exchange);
}

// For a client an exchange applied under one mode does not show as applied under the other; other
// users share one set for all modes.
bool UserFormStateBrokerageGetters::isAppliedBrokerageExchangeForCurrentView(const UserFormState& state,
                                                                             const QString& exchange) {
    if (isClientBrokerageFlow(state))
        return bvmModeSetHolds(state, state.brokerageViewMode, exchange);
    return isAppliedBrokerageExchange(state, exchange);
}

std::optional<QString> UserFormStateBrokerageGetters::appliedBrokerageViewModeForExchange(const UserFormState& state,
                                                                                          const QString& exchange) {
    if (!isClientBrokerageFlow(state))
        return std::nullopt;
    const QString current = state.brokerageViewMode == kBvmLot ? kBvmLot : kBvmTurnover;
    // The current mode is tried first so that an exchange found in both sets reports the one on
    // view. With "Lot Wise" on view such an exchange gives "Lot Wise"; with any other mode it
    // gives "Turnover Wise".
    for (const QString& mode : {current, kBvmTurnover, kBvmLot}) {
        if (bvmModeSetHolds(state, mode, exchange))
            return mode;
    }
    return std::nullopt;
}

// A symbol found under both single modes counts as "Both", the same as one stored under "Both"
// directly. A symbol with no entry of its own takes the mode applied to its exchange.
std::optional<QString> UserFormStateBrokerageGetters::appliedBrokerageViewModeForSymbol(const UserFormState& state,
                                                                                        const QString& exchange,
                                                                                        const QString& symbolKey) {
    if (!isClientBrokerageFlow(state))
        return std::nullopt;
    if (bvmModeSymbolsHold(state, kBvmBoth, exchange, symbolKey))
        return kBvmBoth;
    const bool turnover = bvmModeSymbolsHold(state, kBvmTurnover, exchange, symbolKey);
    const bool lot = bvmModeSymbolsHold(state, kBvmLot, exchange, symbolKey);
    if (turnover && lot)
        return kBvmBoth;
    if (lot)
        return kBvmLot;
    if (turnover)
        return kBvmTurnover;
    return appliedBrokerageViewModeForExchange(state, exchange);
}

// Reads the per-mode sets without checking the user kind, so callers test for a master first.
// Entries under both single modes add up to "Both".
std::optional<QString> UserFormStateBrokerageGetters::masterAppliedBrokerageModeForExchange(const UserFormState& state,
                                                                                            const QString& exchange) {
    if (bvmModeSetHolds(state, kBvmBoth, exchange))
        return kBvmBoth;
    const bool turnover = bvmModeSetHolds(state, kBvmTurnover, exchange);
    const bool lot = bvmModeSetHolds(state, kBvmLot, exchange);
    if (turnover && lot)
        return kBvmBoth;
    if (turnover)
        return kBvmTurnover;
    if (lot)
        return kBvmLot;
    return std::nullopt;
}

// For a master with a recorded mode, the exchange shows as applied in exactly that mode: one
// applied as "Both" does not show under "Turnover Wise". With no recorded mode the general applied
// set answers.
bool UserFormStateBrokerageGetters::exchangeShowsAppliedBrokerage(const UserFormState& state, const QString& exchange) {
    if (isMasterBrokerageFlow(state)) {
        if (const auto mode = masterAppliedBrokerageModeForExchange(state, exchange))
            return *mode == state.brokerageViewMode;
    }
    return isAppliedBrokerageExchangeForCurrentView(state, exchange);
}

// For a master with a recorded mode this is the opposite of `exchangeShowsAppliedBrokerage`. With
// no recorded mode it is false, even if the general set holds the exchange.
bool UserFormStateBrokerageGetters::brokerageAppliedOnAnotherMode(const UserFormState& state, const QString& exchange) {
    if (!isMasterBrokerageFlow(state))
        return false;
    const auto mode = masterAppliedBrokerageModeForExchange(state, exchange);
    return mode && *mode != state.brokerageViewMode;
}

// Adds applied exchanges from the list on view to the selection and removes none, so the user's
// own picks stay.
UserFormState UserFormStateBrokerageGetters::withAppliedBrokerageExchangesSelected(const UserFormState& state) {
    const QStringList listed =
        usesCombinedBrokerageList(state) ? combinedBrokerageExchangeNames(state) : visibleBrokerageExchangeNames(state);
    TextSet selected = state.selectedBrokerageExchanges;
    bool added = false;
    for (const QString& exchange : listed) {
        // The check runs against the growing copy, so a second spelling of an exchange just added
        // is skipped. `insert` must stand left of `||`; the other way round, nothing more would be
        // inserted once `added` is true.
        if (exchangeShowsAppliedBrokerage(state, exchange) && !textSetHoldsMatch(selected, exchange))
            added = selected.insert(exchange) || added;
    }
    if (!added)
        return state;
    return state.copyWith([&selected](UserFormState& s) { s.selectedBrokerageExchanges = selected; });
}

// The flags come from the caller and are not checked against the state; `isApplied` outranks the
// other two. None means there is no tap hint, as for clients, for exchanges applied under another
// mode and for modes the exchange does not support.
std::optional<QString> UserFormStateBrokerageGetters::masterBrokerageTapStatus(const UserFormState& state,
                                                                               bool isApplied,
                                                                               bool appliedOnAnotherMode,
                                                                               bool supportsCurrentMode) {
    if (isClientBrokerageFlow(state))
        return std::nullopt;
    if (isApplied)
        return QStringLiteral("Applied (tap to remove)");
    if (!appliedOnAnotherMode && supportsCurrentMode)
        return QStringLiteral("Not Applied (tap to apply)");
    return std::nullopt;
}

// Only words the status and does not test that anything is applied, so call it for an exchange
// known to be applied. A client's exchange without a recorded mode reads "Applied".
QString UserFormStateBrokerageGetters::appliedBrokerageStatusTextForExchange(const UserFormState& state,
                                                                             const QString& exchange) {
    if (!isClientBrokerageFlow(state))
        return QStringLiteral("Applied (tap to remove)");
    return bvmClientStatusText(appliedBrokerageViewModeForExchange(state, exchange));
}

QString UserFormStateBrokerageGetters::appliedBrokerageStatusTextForSymbol(const UserFormState& state,
                                                                           const QString& exchange,
                                                                           const QString& symbolKey) {
    if (!isClientBrokerageFlow(state))
        return QStringLiteral("Applied (tap to remove)");
    // Unlike the exchange text, this can read "Applied Turnover Wise / Lot Wise", since a symbol's
    // mode may be "Both" while a client's exchange mode is one of the single kinds.
    return bvmClientStatusText(appliedBrokerageViewModeForSymbol(state, exchange, symbolKey));
}

QString UserFormStateBrokerageGetters::effectiveBrokerageLotForSave(const UserFormState& state,
                                                                    const QString& exchange) {
    // A client saves one kind, so a lot amount still sitting in the row is held back once turnover
    // is the applied mode. With no applied mode, this method and its turnover counterpart both
    // return what the row holds.
    if (isClientBrokerageFlow(state) && appliedBrokerageViewModeForExchange(state, exchange) == kBvmTurnover)
        return {};
    const BrokerageData* row = state.brokerageData.find(exchange);
    return row ? row->symbolWiseBrk : QString();
}

QString UserFormStateBrokerageGetters::effectiveBrokerageTurnoverForSave(const UserFormState& state,
                                                                         const QString& exchange) {
    if (isClientBrokerageFlow(state) && appliedBrokerageViewModeForExchange(state, exchange) == kBvmLot)
        return {};
    const BrokerageData* row = state.brokerageData.find(exchange);
    return row ? row->turnoverWise : QString();
}

// Finds the single kind a client has on an exchange. The exchange's own type decides if it names
// one kind; "BOTH", blank and unknown types are resolved from the row's label, its amounts and the
// parent's type.
QString UserFormStateBrokerageGetters::clientBrokerageModeForExchange(const UserFormState& state,
                                                                      const QString& exchange) {
    const TradeSetting* setting = tradeSettingForExchange(state, exchange);
    const std::optional<QString> ownType = setting ? setting->brokerageType : std::nullopt;
    const QString normalized = BrkUtil::normalizeApiType(ownType);
    // Normalizing trims, upper-cases and turns blanks into "_", so " lot wise " arrives as
    // "LOT_WISE"; the short form "LOT" is accepted too.
    if (normalized == QLatin1String("LOT") || normalized == QLatin1String("LOT_WISE"))
        return kBvmLot;
    if (normalized == QLatin1String("TURNOVER") || normalized == QLatin1String("TURNOVER_WISE"))
        return kBvmTurnover;
    const BrokerageData* row = bvmFirstMatching(state.brokerageData, exchange);
    const QString rowLabel = row ? row->brokerageType.trimmed() : QString();
    // The setting's id is preferred, then one looked up by name; if both fail, 0 leaves the parent
    // type absent.
    qint64 exchangeId = setting && setting->exchangeId > 0 ? setting->exchangeId : 0;
    if (exchangeId == 0)
        exchangeId = UserFormStateExchangeGetters::exchangeIdForName(state, exchange).value_or(0);
    // The row's label takes the place of the view mode, with "Turnover Wise" for a blank one, so
    // the answer does not depend on the mode on view.
    return BrkUtil::apiTypeToLabel(BrkUtil::resolveClientExchangeBrokerageType(
        rowLabel.isEmpty() ? kBvmTurnover : rowLabel, row ? std::optional(row->symbolWiseBrk) : std::nullopt,
        parentSourceBrokerageTypeForExchangeId(state, exchangeId), ownType,
        row ? std::optional(row->turnoverWise) : std::nullopt));
}

QString UserFormStateBrokerageGetters::clientBrokerageModeForSymbol(const UserFormState& state, const QString& exchange,
                                                                    const QString& symbolKey) {
    const TradeSetting* exchangeSetting = tradeSettingForExchange(state, exchange);
    std::optional<QString> type;
    if (const QList<TradeSetting>* symbols = bvmFirstMatching(state.brokerageTradeSymbolSettings, exchange)) {
        for (const TradeSetting& symbol : *symbols) {
            if (BrkUtil::symbolKey(symbol) == symbolKey) {
                type = symbol.brokerageType;
                break;
            }
        }
    }
    // The exchange's type steps in only when the symbol is missing or its type is absent. A type
    // that is present but blank is kept and goes on to the resolving step below.
    if (!type && exchangeSetting)
        type = exchangeSetting->brokerageType;
    const QString normalized = BrkUtil::normalizeApiType(type);
    if (normalized == QLatin1String("LOT") || normalized == QLatin1String("LOT_WISE"))
        return kBvmLot;
    if (normalized == QLatin1String("TURNOVER") || normalized == QLatin1String("TURNOVER_WISE"))
        return kBvmTurnover;
    // `symbolBrokerageData` holds the turnover amounts and `symbolLotBrokerageData` the lot
    // amounts; swapping them would turn the resolved kind around.
    const TextMap* turnover = bvmFirstMatching(state.symbolBrokerageData, exchange);
    const TextMap* lot = bvmFirstMatching(state.symbolLotBrokerageData, exchange);
    const std::optional<QString> turnoverText =
        turnover && turnover->contains(symbolKey) ? std::optional(turnover->value(symbolKey)) : std::nullopt;
    const std::optional<QString> lotText =
        lot && lot->contains(symbolKey) ? std::optional(lot->value(symbolKey)) : std::nullopt;
    qint64 exchangeId = exchangeSetting && exchangeSetting->exchangeId > 0 ? exchangeSetting->exchangeId : 0;
    if (exchangeId == 0)
        exchangeId = UserFormStateExchangeGetters::exchangeIdForName(state, exchange).value_or(0);
    // The exchange's resolved mode serves as the starting mode here, so a symbol that does not
    // settle its own kind is judged from its exchange's kind together with its own amounts.
    return BrkUtil::apiTypeToLabel(BrkUtil::resolveClientExchangeBrokerageType(
        clientBrokerageModeForExchange(state, exchange), lotText,
        parentSourceBrokerageTypeForExchangeId(state, exchangeId), type, turnoverText));
}

} // namespace brakenvale
