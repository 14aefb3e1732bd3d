/*
 * Works out which view mode a brokerage row belongs to, whether it counts as applied there, and
 * whether its values fall under the parent's floor. Helpers turn the server's saved entries into
 * row values and sets of applied row ids; the state's methods then read the rows, those sets and
 * the parent constraints without changing them. Type texts pass through BrkRules::apiTypeToLabel,
 * and the resulting label is compared with the mode strings, which also serve as keys of the id
 * sets. UserBrokerageRowFacts answers the same questions during a pass over many rows, keeping its
 * last answer for neighbouring rows that share the same inputs.
 */
#include "features/user_details/presentation/user_brokerage_bloc.h"

#include "core/utils/user_roles.h"
#include "features/user_details/presentation/user_brokerage_bloc_internal.h"
#include "features/users/domain/brokerage_rules.h"

#include <QLocale>
#include <QSet>

namespace brakenvale {

namespace {

using BrkRules = BrokerageTradeSettingsUtil;
using namespace user_brokerage_rows;

QString brkValueText(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Zero, negative values and NaN all fail `value > 0`, so a row without a value is never reported
// as below the floor. A missing floor gives false as well.
bool brkBelow(double value, const std::optional<qint64>& floor) {
    if (!(value > 0) || !floor)
        return false;
    return BrkRules::isBelowMin(brkValueText(value), BrokerageNumber::ofWhole(*floor));
}

// A floor under 1 counts as no floor at all: 0 gives nullopt, while 1 stays 1.
std::optional<qint64> brkPositiveFloor(const std::optional<qint64>& value) {
    return value && *value >= 1 ? value : std::nullopt;
}

} // namespace

namespace user_brokerage_rows {

// The mode strings are compared with the labels from apiTypeToLabel and used as keys of the id
// sets, so a different spelling here would break both kinds of match. The static is built on the
// first call and shared by reference afterwards.
const QString& brkTurnover() {
    static const QString mode = QStringLiteral("Turnover Wise");
    return mode;
}
const QString& brkLot() {
    static const QString mode = QStringLiteral("Lot Wise");
    return mode;
}
const QString& brkBoth() {
    static const QString mode = QStringLiteral("Both");
    return mode;
}

const QString& brkAppliedToRemove() {
    static const QString text = QStringLiteral("Applied (tap to remove)");
    return text;
}

// Every mode has its key from the start, even when no row is applied in it.
BrokerageRowIdsByMode brkEmptyModes() {
    return BrokerageRowIdsByMode{{brkTurnover(), {}}, {brkLot(), {}}, {brkBoth(), {}}};
}

// A symbol row is one of this exchange with a symbolName that is not blank; the exchange's own row
// is kept. With rows A (exchange 3), B (a symbol of 3) and C (exchange 5), merging the new symbol
// row N for 3 gives A, C, N. An empty `symbolRows` simply removes the old ones.
QList<UserBrokerageSetting> brkMergeSymbolRows(const QList<UserBrokerageSetting>& rows, qint64 exchangeId,
                                               const QList<UserBrokerageSetting>& symbolRows) {
    QList<UserBrokerageSetting> out;
    for (const UserBrokerageSetting& row : rows)
        if (!(row.exchangeId == exchangeId && !row.symbolName.value_or(QString()).trimmed().isEmpty()))
            out.append(row);
    out.append(symbolRows);
    return out;
}

// The pointer leads into the caller's list and holds only while that list lives unchanged. The
// first match wins; no match gives nullptr.
const UserDetailsBrokerageSettingEntry* brkEntryOfExchange(const QList<UserDetailsBrokerageSettingEntry>& entries,
                                                           qint64 exchangeId) {
    for (const UserDetailsBrokerageSettingEntry& entry : entries)
        if (entry.exchangeId == exchangeId)
            return &entry;
    return nullptr;
}

// Must use the same test for a symbol row as brkMergeSymbolRows, otherwise rows found here would
// not be the ones replaced there.
bool brkHasSymbolRows(const QList<UserBrokerageSetting>& rows, qint64 exchangeId) {
    return std::any_of(rows.cbegin(), rows.cend(), [exchangeId](const UserBrokerageSetting& row) {
        return row.exchangeId == exchangeId && !row.symbolName.value_or(QString()).trimmed().isEmpty();
    });
}

BrokerageRowIdsByMode brkSeedApplied(const QList<UserBrokerageSetting>& rows, bool client,
                                     const QList<UserDetailsBrokerageSettingEntry>& entries) {
    // Ids of the symbols that have a value of their own of at least 1 on either side. They are
    // built in the form of the symbol rows' ids: symbol 41 of exchange 3 becomes "sym-3-41".
    QSet<QString> savedSymbols;
    for (const UserDetailsBrokerageSettingEntry& entry : entries)
        for (const UserDetailsBrokerageSettingSymbolEntry& symbol : entry.symbols)
            if (symbol.brokeragePerCr.value_or(0) >= 1 || symbol.brokeragePerLot.value_or(0) >= 1)
                savedSymbols.insert(QStringLiteral("sym-%1-%2").arg(entry.exchangeId).arg(symbol.symbolId));
    BrokerageRowIdsByMode applied = brkEmptyModes();
    for (const UserBrokerageSetting& row : rows) {
        // A symbol row may show values taken over from its exchange by brkApplySavedToSymbolRows.
        // Positive numbers alone therefore don't prove that the symbol was saved, and such a row
        // is not marked.
        if (row.isSymbolRow() && !savedSymbols.contains(row.id))
            continue;
        // For a client the rules pick the mode from the type and both values; when they give none,
        // the row is left out of every set.
        if (client) {
            if (const std::optional<QString> mode = BrkRules::appliedBrokerageViewModeForUserDetailsRow(
                    row.apiBrokerageType, row.symbolWiseBrk, row.turnoverWiseBrk))
                applied[*mode].insert(row.id);
            continue;
        }
        const QString type = row.apiBrokerageType.trimmed().isEmpty() ? row.sourceBrokerageType : row.apiBrokerageType;
        const QString label = BrkRules::apiTypeToLabel(type);
        // A row of type Both needs just one positive side: turnover 0 with lot 20 is still applied
        // under Both, not under Lot Wise.
        if (label == brkBoth()) {
            if (row.turnoverWiseBrk > 0 || row.symbolWiseBrk > 0)
                applied[brkBoth()].insert(row.id);
        } else if (label == brkLot()) {
            if (row.symbolWiseBrk > 0)
                applied[brkLot()].insert(row.id);
        } else if (row.turnoverWiseBrk > 0) {
            // Any label other than Both or Lot Wise ends up here and is judged by its turnover
            // value alone.
            applied[brkTurnover()].insert(row.id);
        }
    }
    return applied;
}

// nullopt keeps the row's present value, whereas a given 0 overwrites it. The row is taken by
// value, so the caller's copy is untouched.
UserBrokerageSetting brkWithValues(UserBrokerageSetting row, std::optional<double> turnover,
                                   std::optional<double> lot) {
    row.turnoverWiseBrk = turnover.value_or(row.turnoverWiseBrk);
    row.symbolWiseBrk = lot.value_or(row.symbolWiseBrk);
    return row;
}

// Without an entry the values and types stay as they are and only the label is worked out again.
// The hash holds pointers into the entry's symbols, which is fine because it doesn't outlive this
// call.
QList<UserBrokerageSetting> brkApplySavedToSymbolRows(const QList<UserBrokerageSetting>& rows,
                                                      const UserDetailsBrokerageSettingEntry* entry) {
    if (rows.isEmpty())
        return rows;
    QHash<qint64, const UserDetailsBrokerageSettingSymbolEntry*> saved;
    if (entry)
        for (const UserDetailsBrokerageSettingSymbolEntry& symbol : entry->symbols)
            saved.insert(symbol.symbolId, &symbol);
    QList<UserBrokerageSetting> out;
    out.reserve(rows.size());
    std::optional<std::pair<QString, QString>> label; // the last type read and its label
    for (UserBrokerageSetting row : rows) {
        const UserDetailsBrokerageSettingSymbolEntry* own = saved.value(row.symbolId.value_or(0));
        if (entry) {
            // Each side falls back by itself. If the symbol holds 0 for turnover and 20 for lot,
            // and the exchange holds 500 and 10, the row gets 500 and 20. When neither has a
            // number, the result is 0.
            const auto valueOf = [&](const std::optional<qint64>& mine, const std::optional<qint64>& exchange) {
                if (own && mine && *mine >= 1)
                    return double(*mine);
                return double(exchange.value_or(0));
            };
            row.turnoverWiseBrk = valueOf(own ? own->brokeragePerCr : std::nullopt, entry->brokeragePerCr);
            row.symbolWiseBrk = valueOf(own ? own->brokeragePerLot : std::nullopt, entry->brokeragePerLot);
            // The type comes from the symbol's entry whenever there is one, even if both numbers
            // fell back to the exchange's.
            row.apiBrokerageType = own ? own->brokerageType : entry->brokerageType;
            if (!entry->sourceBrokerageType.isEmpty())
                row.sourceBrokerageType = entry->sourceBrokerageType;
        }
        // Neighbouring rows often share a type, so the label is looked up again only when the type
        // text changes.
        if (!label || label->first != row.apiBrokerageType)
            label = std::pair{row.apiBrokerageType, BrkRules::apiTypeToLabel(row.apiBrokerageType)};
        row.brokerageType = label->second;
        out.append(row);
    }
    return out;
}

} // namespace user_brokerage_rows

// A user type that the role helper can't place gives nullopt, which equals neither text, so the
// user is handled as a non-client.
bool UserBrokerageState::isClientUserDetailsFlow() const {
    const std::optional<QString> kind = UserRoles::formUserTypeForEdit(userType);
    return kind == u"Client" || kind == u"Master's Client";
}

// Clients never get Both. For others the modes follow from the distinct source types of the rows,
// after narrowing by the parent; before there are rows, all three are offered.
QStringList UserBrokerageState::availableViewModes() const {
    if (isClientUserDetailsFlow())
        return {brkTurnover(), brkLot()};
    if (allSettings.isEmpty())
        return {brkTurnover(), brkLot(), brkBoth()};
    // Each row's type counts once whatever the number of rows of it; an exchange's symbol rows
    // come together with its types, so the type is worked out again only when those change.
    QStringList types;
    // Points into allSettings, which the loop doesn't change.
    const UserBrokerageSetting* last = nullptr;
    for (const UserBrokerageSetting& row : allSettings) {
        if (last && last->exchangeId == row.exchangeId && last->sourceBrokerageType == row.sourceBrokerageType &&
            last->apiBrokerageType == row.apiBrokerageType)
            continue;
        last = &row;
        const QString type = masterSourceTypeForRow(row);
        if (!types.contains(type))
            types.append(type);
    }
    return BrkRules::allowedViewModesFromParentSources(types);
}

// The api type wins and the source type is the fallback. masterSourceTypeFor prefers them the
// other way round, so the two are not interchangeable.
QString UserBrokerageState::brokerageTypeLabelForRow(const UserBrokerageSetting& row) const {
    const QString api = row.apiBrokerageType.trimmed();
    return BrkRules::apiTypeToLabel(api.isEmpty() ? row.sourceBrokerageType.trimmed() : api);
}

// Constraints are keyed by the exchange id as decimal text, hence the conversion. No constraint
// and a floor under 1 both come back as nullopt.
std::optional<qint64> UserBrokerageState::parentTurnoverMinForRow(const UserBrokerageSetting& row) const {
    const auto found = parentBrokerageSettingsByExchangeId.constFind(QString::number(row.exchangeId));
    return found == parentBrokerageSettingsByExchangeId.constEnd() ? std::nullopt
                                                                   : brkPositiveFloor(found->brokeragePerCr);
}

std::optional<qint64> UserBrokerageState::parentLotMinForRow(const UserBrokerageSetting& row) const {
    const auto found = parentBrokerageSettingsByExchangeId.constFind(QString::number(row.exchangeId));
    return found == parentBrokerageSettingsByExchangeId.constEnd() ? std::nullopt
                                                                   : brkPositiveFloor(found->brokeragePerLot);
}

// Only the side shown in the current view is checked. A row with a low lot value is thus not
// reported in Turnover Wise, while in Both one low side is enough.
bool UserBrokerageState::isRowBelowParentMin(const UserBrokerageSetting& row) const {
    const auto below = [&](bool turnoverSide) {
        return turnoverSide ? brkBelow(row.turnoverWiseBrk, parentTurnoverMinForRow(row))
                            : brkBelow(row.symbolWiseBrk, parentLotMinForRow(row));
    };
    if (viewMode == brkTurnover())
        return below(true);
    if (viewMode == brkLot())
        return below(false);
    return viewMode == brkBoth() && (below(true) || below(false));
}

// Being in the applied set is not enough: the row's type must also match the view, so a Lot Wise
// row is never shown as applied under Both.
bool UserBrokerageState::isRowAppliedOnView(const UserBrokerageSetting& row) const {
    return brokerageTypeLabelForRow(row) == viewMode && isAppliedForCurrentView(row.id);
}

QString UserBrokerageState::appliedStatusTextForRow(const UserBrokerageSetting& row) const {
    if (!isClientUserDetailsFlow())
        return brkAppliedToRemove();
    // The recorded mode goes first; only a row in none of the sets has its mode derived from its
    // type and values. If that gives nothing either, the plain "Applied" text remains.
    std::optional<QString> mode = appliedViewModeForRow(row.id);
    if (!mode)
        mode = BrkRules::appliedBrokerageViewModeForUserDetailsRow(row.apiBrokerageType, row.symbolWiseBrk,
                                                                   row.turnoverWiseBrk);
    if (mode == brkLot())
        return QStringLiteral("Applied Lot Wise");
    if (mode == brkBoth())
        return QStringLiteral("Applied Turnover Wise / Lot Wise");
    if (mode == brkTurnover())
        return QStringLiteral("Applied Turnover Wise");
    return QStringLiteral("Applied");
}

// value() returns an empty set for a mode without a key, so an unknown view mode gives false and
// adds no key.
bool UserBrokerageState::isNotAppliedForCurrentView(const QString& rowId) const {
    return notAppliedRowIdsByViewMode.value(viewMode).contains(rowId);
}

bool UserBrokerageState::isNotAppliedAnyMode(const QString& rowId) const {
    return std::any_of(notAppliedRowIdsByViewMode.cbegin(), notAppliedRowIdsByViewMode.cend(),
                       [&rowId](const QSet<QString>& ids) { return ids.contains(rowId); });
}

bool UserBrokerageState::isAppliedForCurrentView(const QString& rowId) const {
    return appliedRowIdsByViewMode.value(viewMode).contains(rowId);
}

// The order decides when an id is in several sets: Both comes before the single modes, and
// Turnover Wise before Lot Wise.
std::optional<QString> UserBrokerageState::appliedViewModeForRow(const QString& rowId) const {
    for (const QString& mode : {brkBoth(), brkTurnover(), brkLot()})
        if (appliedRowIdsByViewMode.value(mode).contains(rowId))
            return mode;
    return std::nullopt;
}

// A row with a single type goes to that mode whatever its numbers are. A row of type Both is split
// by its positive sides: 300 and 0 gives Turnover Wise, 0 and 20 gives Lot Wise, 300 and 20 gives
// Both.
QString UserBrokerageState::applyViewModeForRow(const UserBrokerageSetting& row) const {
    const QString label = brokerageTypeLabelForRow(row);
    if (label == brkLot())
        return brkLot();
    if (label != brkBoth())
        return brkTurnover();
    const bool turnover = row.turnoverWiseBrk > 0;
    const bool lot = row.symbolWiseBrk > 0;
    if (turnover && lot)
        return brkBoth();
    if (lot)
        return brkLot();
    if (turnover)
        return brkTurnover();
    // With both sides at zero a client falls to Turnover Wise, as Both is not among the client's
    // view modes.
    return isClientUserDetailsFlow() ? brkTurnover() : brkBoth();
}

std::optional<qint64> UserBrokerageState::parentMinForCurrentView(const UserBrokerageSetting& row) const {
    if (viewMode == brkLot())
        return parentLotMinForRow(row);
    // Under Both the lot floor is returned only when there is no turnover floor, so the number
    // alone doesn't tell which side it belongs to.
    if (viewMode == brkBoth()) {
        const std::optional<qint64> turnover = parentTurnoverMinForRow(row);
        return turnover ? turnover : parentLotMinForRow(row);
    }
    return parentTurnoverMinForRow(row);
}

// Static in effect: it takes the constraints as an argument, so it can be used with a map other
// than the state's own. The row's own type stands when the rules return no narrower one.
QString UserBrokerageState::masterSourceTypeFor(const UserBrokerageSetting& row,
                                                const QHash<QString, UserDetailsBrokerageSettingConstraint>& parents) {
    const QString own = row.sourceBrokerageType.trimmed().isEmpty() ? row.apiBrokerageType : row.sourceBrokerageType;
    const auto parent = parents.constFind(QString::number(row.exchangeId));
    const std::optional<QString> narrowed = BrkRules::narrowerBrokerageType(
        parent == parents.constEnd() ? std::nullopt : std::optional<QString>(parent->effectiveBrokerageType()), own);
    return narrowed.value_or(own);
}

QString UserBrokerageState::masterSourceTypeForRow(const UserBrokerageSetting& row) const {
    return masterSourceTypeFor(row, parentBrokerageSettingsByExchangeId);
}

// For an exchange row an entry of the same type is preferred, and the first entry of the exchange
// is the fallback. A symbol row gets an entry only if that entry lists the symbol; the exchange
// having an entry is not enough. The pointer leads into apiEntries.
const UserDetailsBrokerageSettingEntry* UserBrokerageState::apiEntryForRow(const UserBrokerageSetting& row) const {
    if (!row.isSymbolRow()) {
        const UserDetailsBrokerageSettingEntry* first = nullptr;
        for (const UserDetailsBrokerageSettingEntry& entry : apiEntries) {
            if (entry.exchangeId != row.exchangeId)
                continue;
            if (entry.brokerageType == row.apiBrokerageType)
                return &entry;
            if (!first)
                first = &entry;
        }
        return first;
    }
    for (const UserDetailsBrokerageSettingEntry& entry : apiEntries)
        if (entry.exchangeId == row.exchangeId)
            for (const UserDetailsBrokerageSettingSymbolEntry& symbol : entry.symbols)
                if (symbol.symbolId == row.symbolId)
                    return &entry;
    return nullptr;
}

// Resets only the sides that the mode covers. With Lot Wise, a row of 300 and 20 and saved values
// of 500 and 10, the result is 300 and 10. Non-clients use the row's applied mode, or the one it
// would be applied under, instead of the view on screen.
UserBrokerageSetting UserBrokerageState::resetRowToApiDefault(const UserBrokerageSetting& row) const {
    QString mode = viewMode;
    if (!isClientUserDetailsFlow())
        mode = appliedViewModeForRow(row.id).value_or(applyViewModeForRow(row));
    const auto zeroed = [&mode](UserBrokerageSetting r) {
        if (mode == brkTurnover() || mode == brkBoth())
            r.turnoverWiseBrk = 0;
        if (mode == brkLot() || mode == brkBoth())
            r.symbolWiseBrk = 0;
        return r;
    };
    const UserDetailsBrokerageSettingEntry* entry = apiEntryForRow(row);
    // Nothing saved means the default is zero, again only for the sides of the mode.
    if (!entry)
        return zeroed(row);
    std::optional<qint64> perCr = entry->brokeragePerCr, perLot = entry->brokeragePerLot;
    if (row.isSymbolRow()) {
        const auto symbol = std::find_if(
            entry->symbols.cbegin(), entry->symbols.cend(),
            [&row](const UserDetailsBrokerageSettingSymbolEntry& s) { return s.symbolId == row.symbolId; });
        if (symbol == entry->symbols.cend()) {
            UserBrokerageSetting r = row;
            if (mode != brkLot())
                r.turnoverWiseBrk = 0;
            if (mode != brkTurnover())
                r.symbolWiseBrk = 0;
            return r;
        }
        perCr = symbol->brokeragePerCr;
        perLot = symbol->brokeragePerLot;
    }
    UserBrokerageSetting r = row;
    if (mode != brkLot())
        r.turnoverWiseBrk = double(perCr.value_or(0));
    if (mode != brkTurnover())
        r.symbolWiseBrk = double(perLot.value_or(0));
    return r;
}

// Points into allSettings, so it must not be kept once the rows are replaced. nullptr means the id
// is unknown.
const UserBrokerageSetting* UserBrokerageState::rowById(const QString& rowId) const {
    for (const UserBrokerageSetting& row : allSettings)
        if (row.id == rowId)
            return &row;
    return nullptr;
}

// The id sets of the current view mode are fetched once here instead of once per row, so an object
// answers for the view mode it was built with. Build a new one after the state changes.
UserBrokerageRowFacts::UserBrokerageRowFacts(const UserBrokerageState& state)
    : m_state(state), m_client(state.isClientUserDetailsFlow()),
      m_applied(state.appliedRowIdsByViewMode.value(state.viewMode)),
      m_notApplied(state.notAppliedRowIdsByViewMode.value(state.viewMode)) {}

// Both type texts form the cache key because the label can come from either. The returned
// reference points into the cache and changes with the next row of another type.
const QString& UserBrokerageRowFacts::typeLabel(const UserBrokerageSetting& row) {
    if (!m_label || m_label->api != row.apiBrokerageType || m_label->source != row.sourceBrokerageType)
        m_label = Label{row.apiBrokerageType, row.sourceBrokerageType, m_state.brokerageTypeLabelForRow(row)};
    return m_label->label;
}

// The view mode also affects the answer but is not part of the key, since one object serves one
// state.
bool UserBrokerageRowFacts::isBelowParentMin(const UserBrokerageSetting& row) {
    if (!m_below || m_below->exchangeId != row.exchangeId || m_below->turnover != row.turnoverWiseBrk ||
        m_below->lot != row.symbolWiseBrk)
        m_below = Below{row.exchangeId, row.turnoverWiseBrk, row.symbolWiseBrk, m_state.isRowBelowParentMin(row)};
    return m_below->below;
}

QString UserBrokerageRowFacts::appliedStatusText(const UserBrokerageSetting& row) const {
    return m_client ? m_state.appliedStatusTextForRow(row) : brkAppliedToRemove();
}

// Settles single-type rows from the cached label; only rows of type Both need the state's check of
// their values.
QString UserBrokerageRowFacts::applyViewMode(const UserBrokerageSetting& row) {
    const QString& label = typeLabel(row);
    if (label == brkLot())
        return brkLot();
    if (label != brkBoth())
        return brkTurnover();
    return m_state.applyViewModeForRow(row);
}

// Adds the applied rows among the filtered ones to the ticks and keeps the earlier ticks in their
// order, including those of rows now filtered out. The set serves the duplicate check, the list
// the order. If nothing is added, the result equals the present state.
UserBrokerageState UserBrokerageState::withAppliedRowsSelected() const {
    UserBrokerageState next = *this;
    QSet<QString> selected(selectedRowIds.cbegin(), selectedRowIds.cend());
    UserBrokerageRowFacts facts(*this);
    bool added = false;
    for (const UserBrokerageSetting& row : filteredSettings)
        if (facts.isAppliedOnView(row) && !selected.contains(row.id) && facts.canSelect(row)) {
            selected.insert(row.id);
            next.selectedRowIds.append(row.id);
            added = true;
        }
    return added ? next : *this;
}

} // namespace brakenvale
