/*
 * Turns events into copies of one loaded state: handlers copy the current state, change the copy,
 * rebuild filteredSettings from allSettings where rows or view change, and emit it. A load has to
 * come first, since the other handlers return when no loaded state exists. Beside the state the
 * bloc keeps baselines, the values a row was last read or reset with, and finds edits by comparing
 * with them. Handlers that wait on a request hold tickets and give up once a newer load has
 * replaced theirs. Saving checks the selection, marks it applied, sends the rows and reads the
 * server's values back.
 */
#include "features/users/presentation/user_brokerage_bloc.h"

#include "core/utils/user_roles.h"
#include "features/users/domain/brokerage_rules.h"

#include <QLocale>
#include <QSet>

namespace brakenvale {

namespace {

using BrkRules = BrokerageTradeSettingsUtil;

// The three mode texts serve as view mode, as type label compared with what BrkRules returns and
// as key of the row id maps, so changing one here alone would make those comparisons fail. The
// static local is what allows returning a reference.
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

// Gives a fresh state all three keys with empty sets. Readers go through value(), which would give
// an empty set for a missing key too.
BrokerageRowIdsByMode brkEmptyModes() {
    return BrokerageRowIdsByMode{{brkTurnover(), {}}, {brkLot(), {}}, {brkBoth(), {}}};
}

// Gives the shortest text that reads back as the same double, so 0.1 becomes "0.1" and no rounding
// digits reach the minimum check.
QString brkValueText(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Zero counts as not set and is not held against a floor: with a floor of 50, a value of 30 goes
// on to the check while 0 returns false at once. Writing the test as !(value > 0) sends NaN the
// same way.
bool brkBelow(double value, const std::optional<qint64>& floor) {
    if (!(value > 0) || !floor)
        return false;
    return BrkRules::isBelowMin(brkValueText(value), BrokerageNumber::ofWhole(*floor));
}

// A floor binds from 1 upwards; 0 or a negative number is treated like a missing one.
std::optional<qint64> brkPositiveFloor(const std::optional<qint64>& value) {
    return value && *value >= 1 ? value : std::nullopt;
}

// Swaps the symbol rows of one exchange for new ones. The exchange's own row and the rows of other
// exchanges keep their order, and the new rows go to the end. An empty symbolRows therefore just
// removes the old ones.
QList<UserBrokerageSetting> brkMergeSymbolRows(const QList<UserBrokerageSetting>& rows, qint64 exchangeId,
                                               const QList<UserBrokerageSetting>& symbolRows) {
    QList<UserBrokerageSetting> out;
    for (const UserBrokerageSetting& row : rows)
        if (!(row.exchangeId == exchangeId && !row.symbolName.value_or(QString()).trimmed().isEmpty()))
            out.append(row);
    out.append(symbolRows);
    return out;
}

// Points into the caller's list, so the result is good only while that list lives unchanged. When
// an exchange has several entries the first one is taken.
const UserDetailsBrokerageSettingEntry* brkEntryOfExchange(const QList<UserDetailsBrokerageSettingEntry>& entries,
                                                           qint64 exchangeId) {
    for (const UserDetailsBrokerageSettingEntry& entry : entries)
        if (entry.exchangeId == exchangeId)
            return &entry;
    return nullptr;
}

// onApply asks this before fetching an exchange's symbols, and again before merging what it
// fetched.
bool brkHasSymbolRows(const QList<UserBrokerageSetting>& rows, qint64 exchangeId) {
    return std::any_of(rows.cbegin(), rows.cend(), [exchangeId](const UserBrokerageSetting& row) {
        return row.exchangeId == exchangeId && !row.symbolName.value_or(QString()).trimmed().isEmpty();
    });
}

// Works out which rows count as applied from the values they hold. A symbol row takes part only if
// its symbol has a value of its own of at least 1, so one that merely shows the exchange's value
// is skipped. For a client the rules name the mode; for others the type's label names it, and a
// positive value on that side is needed.
BrokerageRowIdsByMode brkSeedApplied(const QList<UserBrokerageSetting>& rows, bool client,
                                     const QList<UserDetailsBrokerageSettingEntry>& entries) {
    // These texts are looked up by row id below, so they must have the form of the symbol rows'
    // ids: exchange 3 with symbol 17 gives "sym-3-17".
    QSet<QString> savedSymbols;
    for (const UserDetailsBrokerageSettingEntry& entry : entries)
        for (const UserDetailsBrokerageSettingSymbolEntry& symbol : entry.symbols)
            if (symbol.brokeragePerCr.value_or(0) >= 1 || symbol.brokeragePerLot.value_or(0) >= 1)
                savedSymbols.insert(QStringLiteral("sym-%1-%2").arg(entry.exchangeId).arg(symbol.symbolId));
    BrokerageRowIdsByMode applied = brkEmptyModes();
    for (const UserBrokerageSetting& row : rows) {
        if (row.isSymbolRow() && !savedSymbols.contains(row.id))
            continue;
        if (client) {
            if (const std::optional<QString> mode = BrkRules::appliedBrokerageViewModeForUserDetailsRow(
                    row.apiBrokerageType, row.symbolWiseBrk, row.turnoverWiseBrk))
                applied[*mode].insert(row.id);
            continue;
        }
        const QString type = row.apiBrokerageType.trimmed().isEmpty() ? row.sourceBrokerageType : row.apiBrokerageType;
        const QString label = BrkRules::apiTypeToLabel(type);
        // One positive value is enough here: a row labelled Both with turnover 0 and lot 20 is
        // filed under Both, not under Lot Wise.
        if (label == brkBoth()) {
            if (row.turnoverWiseBrk > 0 || row.symbolWiseBrk > 0)
                applied[brkBoth()].insert(row.id);
        } else if (label == brkLot()) {
            if (row.symbolWiseBrk > 0)
                applied[brkLot()].insert(row.id);
        } else if (row.turnoverWiseBrk > 0) {
            // Reached for any label other than Both and Lot Wise, not just for Turnover Wise.
            applied[brkTurnover()].insert(row.id);
        }
    }
    return applied;
}

// An absent value keeps what the row has, while a given 0 overwrites it. The row is taken by
// value, so the caller's own stays as it was.
UserBrokerageSetting brkWithValues(UserBrokerageSetting row, std::optional<double> turnover,
                                   std::optional<double> lot) {
    row.turnoverWiseBrk = turnover.value_or(row.turnoverWiseBrk);
    row.symbolWiseBrk = lot.value_or(row.symbolWiseBrk);
    return row;
}

// An open exchange's symbol rows with what the server now holds for them.
QList<UserBrokerageSetting> brkApplySavedToSymbolRows(const QList<UserBrokerageSetting>& rows,
                                                      const UserDetailsBrokerageSettingEntry* entry) {
    if (rows.isEmpty())
        return rows;
    // Holds pointers to the entry's symbols and so must not outlive the entry. If a symbol id is
    // repeated, the later one replaces the earlier.
    QHash<qint64, const UserDetailsBrokerageSettingSymbolEntry*> saved;
    if (entry)
        for (const UserDetailsBrokerageSettingSymbolEntry& symbol : entry->symbols)
            saved.insert(symbol.symbolId, &symbol);
    QList<UserBrokerageSetting> out;
    out.reserve(rows.size());
    std::optional<std::pair<QString, QString>> label; // the last type read and its label
    for (UserBrokerageSetting row : rows) {
        const UserDetailsBrokerageSettingSymbolEntry* own = saved.value(row.symbolId.value_or(0));
        // Without an entry for the exchange the values and types stay as they are, and only the
        // label is worked out again.
        if (entry) {
            // A symbol's own value counts from 1 up; otherwise the exchange's value is used, and 0
            // if that is missing too. With an exchange value of 50, an own value of 30 gives 30,
            // while 0 or none gives 50.
            const auto valueOf = [&](const std::optional<qint64>& mine, const std::optional<qint64>& exchange) {
                if (own && mine && *mine >= 1)
                    return double(*mine);
                return double(exchange.value_or(0));
            };
            row.turnoverWiseBrk = valueOf(own ? own->brokeragePerCr : std::nullopt, entry->brokeragePerCr);
            row.symbolWiseBrk = valueOf(own ? own->brokeragePerLot : std::nullopt, entry->brokeragePerLot);
            row.apiBrokerageType = own ? own->brokerageType : entry->brokerageType;
            if (!entry->sourceBrokerageType.isEmpty())
                row.sourceBrokerageType = entry->sourceBrokerageType;
        }
        if (!label || label->first != row.apiBrokerageType)
            label = std::pair{row.apiBrokerageType, BrkRules::apiTypeToLabel(row.apiBrokerageType)};
        row.brokerageType = label->second;
        out.append(row);
    }
    return out;
}

void brkRemoveId(QStringList& ids, const QString& id) {
    ids.removeAll(id);
}

} // namespace

// A type for which no kind is found gives an empty optional, which equals neither text, so such a
// user is handled as not a client. The answer chooses between two sets of rules for modes, filters
// and marks.
bool UserBrokerageLoaded::isClientUserDetailsFlow() const {
    const std::optional<QString> kind = UserRoles::formUserTypeForEdit(userType);
    return kind == u"Client" || kind == u"Master's Client";
}

// A client is not offered Both. Others get all three modes while there are no rows, and after that
// the modes allowed by the distinct types found, each narrowed by the parent's type for its
// exchange.
QStringList UserBrokerageLoaded::availableViewModes() const {
    if (isClientUserDetailsFlow())
        return {brkTurnover(), brkLot()};
    if (allSettings.isEmpty())
        return {brkTurnover(), brkLot(), brkBoth()};
    // Each row's type counts once whatever the number of rows of it; an exchange's symbol rows
    // come together with its types, so the type is worked out again only when those change.
    QStringList types;
    // Skipping equal neighbours only saves work. Rows of one type that stand apart are worked out
    // again, and the contains test still keeps the list free of repeats.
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

// The api type decides and the source type stands in when it is blank. masterSourceTypeFor prefers
// them the other way round, so the two can give different types for the same row.
QString UserBrokerageLoaded::brokerageTypeLabelForRow(const UserBrokerageSetting& row) const {
    const QString api = row.apiBrokerageType.trimmed();
    return BrkRules::apiTypeToLabel(api.isEmpty() ? row.sourceBrokerageType.trimmed() : api);
}

// The parent map is keyed by the exchange id written as decimal text. A missing parent entry, a
// missing value and a value below 1 all mean that no floor applies.
std::optional<qint64> UserBrokerageLoaded::parentTurnoverMinForRow(const UserBrokerageSetting& row) const {
    const auto found = parentBrokerageSettingsByExchangeId.constFind(QString::number(row.exchangeId));
    return found == parentBrokerageSettingsByExchangeId.constEnd() ? std::nullopt
                                                                   : brkPositiveFloor(found->brokeragePerCr);
}

std::optional<qint64> UserBrokerageLoaded::parentLotMinForRow(const UserBrokerageSetting& row) const {
    const auto found = parentBrokerageSettingsByExchangeId.constFind(QString::number(row.exchangeId));
    return found == parentBrokerageSettingsByExchangeId.constEnd() ? std::nullopt
                                                                   : brkPositiveFloor(found->brokeragePerLot);
}

// Checks only the sides that the view mode covers, so the answer for an unchanged row can differ
// between views. In Turnover Wise a lot value under its floor is ignored; in Both one side under
// its floor is enough.
bool UserBrokerageLoaded::isRowBelowParentMin(const UserBrokerageSetting& row) const {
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

// Two things must agree: the id is marked in this mode and the row's type label is this mode. A
// row labelled Both that is marked under Turnover Wise is thus not reported as applied on that
// view.
bool UserBrokerageLoaded::isRowAppliedOnView(const UserBrokerageSetting& row) const {
    return brokerageTypeLabelForRow(row) == viewMode && isAppliedForCurrentView(row.id);
}

// For a client the recorded mark comes first. Only without one is the mode derived from the row's
// type and values, and the bare "Applied" is left for when that gives nothing either.
QString UserBrokerageLoaded::appliedStatusTextForRow(const UserBrokerageSetting& row) const {
    if (!isClientUserDetailsFlow())
        return brkAppliedToRemove();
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

bool UserBrokerageLoaded::isNotAppliedForCurrentView(const QString& rowId) const {
    return notAppliedRowIdsByViewMode.value(viewMode).contains(rowId);
}

// syncRowStatesForValues asks this for users who are not clients, because their marks go by the
// row's mode, which may differ from the view's.
bool UserBrokerageLoaded::isNotAppliedAnyMode(const QString& rowId) const {
    return std::any_of(notAppliedRowIdsByViewMode.cbegin(), notAppliedRowIdsByViewMode.cend(),
                       [&rowId](const QSet<QString>& ids) { return ids.contains(rowId); });
}

bool UserBrokerageLoaded::isAppliedForCurrentView(const QString& rowId) const {
    return appliedRowIdsByViewMode.value(viewMode).contains(rowId);
}

// The order settles which mode is reported for an id found in several sets: Both before Turnover
// Wise, and Turnover Wise before Lot Wise.
std::optional<QString> UserBrokerageLoaded::appliedViewModeForRow(const QString& rowId) const {
    for (const QString& mode : {brkBoth(), brkTurnover(), brkLot()})
        if (appliedRowIdsByViewMode.value(mode).contains(rowId))
            return mode;
    return std::nullopt;
}

// The type decides, and for a Both row its values as well: turnover 5 with lot 0 gives Turnover
// Wise, while 5 with 2 gives Both. With neither value set a client gets Turnover Wise, since Both
// is not among a client's view modes.
QString UserBrokerageLoaded::applyViewModeForRow(const UserBrokerageSetting& row) const {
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
    return isClientUserDetailsFlow() ? brkTurnover() : brkBoth();
}

// In Both the turnover floor is preferred and the lot floor is used only when there is none.
// onApply puts the result into its refusal message; the check itself is isRowBelowParentMin.
std::optional<qint64> UserBrokerageLoaded::parentMinForCurrentView(const UserBrokerageSetting& row) const {
    if (viewMode == brkLot())
        return parentLotMinForRow(row);
    if (viewMode == brkBoth()) {
        const std::optional<qint64> turnover = parentTurnoverMinForRow(row);
        return turnover ? turnover : parentLotMinForRow(row);
    }
    return parentTurnoverMinForRow(row);
}

// The row's source type, or its api type when that is blank, is narrowed by the parent's effective
// type for the exchange. If the rules give no narrower type, the row's own one stands.
QString UserBrokerageLoaded::masterSourceTypeFor(const UserBrokerageSetting& row,
                                                 const QHash<QString, UserDetailsBrokerageSettingConstraint>& parents) {
    const QString own = row.sourceBrokerageType.trimmed().isEmpty() ? row.apiBrokerageType : row.sourceBrokerageType;
    const auto parent = parents.constFind(QString::number(row.exchangeId));
    const std::optional<QString> narrowed = BrkRules::narrowerBrokerageType(
        parent == parents.constEnd() ? std::nullopt : std::optional<QString>(parent->effectiveBrokerageType()), own);
    return narrowed.value_or(own);
}

QString UserBrokerageLoaded::masterSourceTypeForRow(const UserBrokerageSetting& row) const {
    return masterSourceTypeFor(row, parentBrokerageSettingsByExchangeId);
}

// An exchange may have several entries, so an exchange row prefers the one with its api type and
// falls back to the first. A symbol row needs an entry that lists its symbol and gets null
// otherwise. The pointer leads into apiEntries and is good only while this state lives unchanged.
const UserDetailsBrokerageSettingEntry* UserBrokerageLoaded::apiEntryForRow(const UserBrokerageSetting& row) const {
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

// Sets the sides covered by the mode back to the server's values and leaves the other side alone:
// in Lot Wise only the lot value changes. For a client the mode is the view's; for others it is
// the mode the row is marked under or, without a mark, the one its type and values give.
UserBrokerageSetting UserBrokerageLoaded::resetRowToApiDefault(const UserBrokerageSetting& row) const {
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
    // The server holds nothing for this row to go back to, so the covered sides become 0.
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
        // A symbol row goes back to the symbol's own values; a missing one ends up as 0 below, not
        // as the exchange's value.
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

// The first row with the id is taken, and null means there is none. The pointer belongs to the
// state it was asked on, so it must not be used after that state is replaced.
const UserBrokerageSetting* UserBrokerageLoaded::rowById(const QString& rowId) const {
    for (const UserBrokerageSetting& row : allSettings)
        if (row.id == rowId)
            return &row;
    return nullptr;
}

// Gathers once what a loop over many rows would otherwise ask again for each. The id sets are
// copies for the view mode at this moment, so marks changed in the state later are not seen; build
// a new object after changing them.
UserBrokerageRowFacts::UserBrokerageRowFacts(const UserBrokerageLoaded& state)
    : m_state(state), m_client(state.isClientUserDetailsFlow()),
      m_applied(state.appliedRowIdsByViewMode.value(state.viewMode)),
      m_notApplied(state.notAppliedRowIdsByViewMode.value(state.viewMode)) {}

// Only the last answer is remembered, which pays off where rows with equal types stand together.
// The returned reference leads into that memory, and a call for a row of other types replaces its
// content, so copy the label if it must last longer.
const QString& UserBrokerageRowFacts::typeLabel(const UserBrokerageSetting& row) {
    if (!m_label || m_label->api != row.apiBrokerageType || m_label->source != row.sourceBrokerageType)
        m_label = Label{row.apiBrokerageType, row.sourceBrokerageType, m_state.brokerageTypeLabelForRow(row)};
    return m_label->label;
}

// The key is the exchange, which selects the floors, and both values. The view mode also decides
// the answer but is not in the key, so it must not change while this object is in use.
bool UserBrokerageRowFacts::isBelowParentMin(const UserBrokerageSetting& row) {
    if (!m_below || m_below->exchangeId != row.exchangeId || m_below->turnover != row.turnoverWiseBrk ||
        m_below->lot != row.symbolWiseBrk)
        m_below = Below{row.exchangeId, row.turnoverWiseBrk, row.symbolWiseBrk, m_state.isRowBelowParentMin(row)};
    return m_below->below;
}

QString UserBrokerageRowFacts::appliedStatusText(const UserBrokerageSetting& row) const {
    return m_client ? m_state.appliedStatusTextForRow(row) : brkAppliedToRemove();
}

// The remembered label settles the mode except for a Both row. There the values count as well, so
// the state works it out for that row.
QString UserBrokerageRowFacts::applyViewMode(const UserBrokerageSetting& row) {
    const QString& label = typeLabel(row);
    if (label == brkLot())
        return brkLot();
    if (label != brkBoth())
        return brkTurnover();
    return m_state.applyViewModeForRow(row);
}

// Adds the rows applied on this view to the selection, keeping what is selected and adding no id
// twice. Only filteredSettings is walked, so applyFilters must have run for the present view
// first. Rows that canSelect refuses stay unselected.
UserBrokerageLoaded UserBrokerageLoaded::withAppliedRowsSelected() const {
    UserBrokerageLoaded next = *this;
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

// Chooses the rows of the table on view and keeps them in the order of allSettings. It reads the
// view mode, the opened exchange, the user type and the parents, so call it after those are set on
// the new state.
QList<UserBrokerageSetting> UserBrokerageBloc::applyFilters(const UserBrokerageLoaded& state) {
    const bool client = state.isClientUserDetailsFlow();
    const QString opened = state.selectedExchangeDetail.value_or(QString());
    QList<UserBrokerageSetting> out;
    out.reserve(state.allSettings.size());
    // A master's rows match by their exchange and types alone, and an exchange's symbol rows come
    // together with the same types: the answer of the row before is reused while those are equal.
    struct Asked {
        qint64 exchangeId = 0;
        QString source;
        QString api;
        bool matches = false;
    };
    std::optional<Asked> last;
    for (const UserBrokerageSetting& row : state.allSettings) {
        const bool symbol = !row.symbolName.value_or(QString()).trimmed().isEmpty();
        // With an exchange open only its symbol rows pass, matched by exchange name and not by id.
        // With none open every symbol row is left out.
        if (state.selectedExchangeDetail ? !(symbol && row.exchangeName == opened) : symbol)
            continue;
        bool matches = false;
        // A client's match depends on the row's values too, so no answer can be carried over from
        // the row before.
        if (client) {
            matches = BrkRules::matchesViewModeForClientUserDetailsRow(
                row.apiBrokerageType, row.sourceBrokerageType, state.viewMode, row.symbolWiseBrk, row.turnoverWiseBrk);
        } else if (last && last->exchangeId == row.exchangeId && last->source == row.sourceBrokerageType &&
                   last->api == row.apiBrokerageType) {
            matches = last->matches;
        } else {
            matches = BrkRules::matchesViewModeFromOperationsSource(
                UserBrokerageLoaded::masterSourceTypeFor(row, state.parentBrokerageSettingsByExchangeId),
                state.viewMode);
            last = Asked{row.exchangeId, row.sourceBrokerageType, row.apiBrokerageType, matches};
        }
        if (matches)
            out.append(row);
    }
    return out;
}

// Works on a copy and hands it back only if a patch altered a row, which lets the caller skip a
// redraw. Symbol rows do not take streamed values. Several patches for one exchange are applied in
// turn, so the last one wins.
std::optional<QList<UserBrokerageSetting>>
UserBrokerageBloc::patchedRows(const QList<BrokerageStreamExchangePatch>& patches,
                               const QList<UserBrokerageSetting>& rows) {
    QList<UserBrokerageSetting> out = rows;
    bool changed = false;
    for (UserBrokerageSetting& row : out) {
        if (row.isSymbolRow())
            continue;
        for (const BrokerageStreamExchangePatch& patch : patches) {
            if (patch.exchangeId != row.exchangeId)
                continue;
            const UserBrokerageSetting before = row;
            row = brkWithValues(row, patch.brokerageTurnover, patch.brokerageLot);
            changed = changed || !(row == before);
        }
    }
    return changed ? std::optional<QList<UserBrokerageSetting>>(out) : std::nullopt;
}

// The bloc starts in the loading state and registers one handler for each event. Loads and opened
// exchanges have separate tickets, so leaving an exchange can drop its symbol read without
// touching a load.
UserBrokerageBloc::UserBrokerageBloc(std::shared_ptr<GetUserBrokerageSettings> getSettings,
                                     std::shared_ptr<UpdateBrokerageSettings> updateSettings,
                                     UserBrokerageExchangeSymbols symbols, const BrokerageMessageFeed& feed,
                                     QObject* parent)
    : Bloc(UserBrokerageLoading{}, parent), m_getSettings(std::move(getSettings)),
      m_updateSettings(std::move(updateSettings)), m_symbols(std::move(symbols)), m_loads(this), m_details(this) {
    using E = Emitter<UserBrokerageState>;
    on<LoadUserBrokerage>([this](LoadUserBrokerage e, E emit) { return onLoad(std::move(e), emit); });
    on<ToggleBrokerageViewMode>([this](ToggleBrokerageViewMode e, E emit) {
        const UserBrokerageLoaded* current = loaded();
        if (!current || !current->availableViewModes().contains(e.viewMode))
            return;
        // Changing the view closes an opened exchange. Its tickets are voided so that a symbol
        // read still waiting does not add its rows and emit after the change.
        m_details.voidAll();
        UserBrokerageLoaded next = *current;
        next.viewMode = e.viewMode;
        next.selectedExchangeDetail.reset();
        next.selectedExchangeId.reset();
        next.isLoadingDetail = false;
        // The old selection belonged to the other view. It starts empty here, and
        // withAppliedRowsSelected fills in the rows applied in the new mode once the filter has
        // run.
        next.selectedRowIds.clear();
        next.filteredSettings = applyFilters(next);
        emit(next.withAppliedRowsSelected());
    });
    on<SelectBrokerageExchangeDetail>(
        [this](SelectBrokerageExchangeDetail e, E emit) { return onOpen(std::move(e), emit); });
    on<CloseBrokerageExchangeDetail>([this](CloseBrokerageExchangeDetail, E emit) {
        const UserBrokerageLoaded* current = loaded();
        if (!current)
            return;
        // The exchange's symbol rows stay in allSettings and are only filtered out of sight.
        // Opening the exchange again replaces them with freshly read ones.
        m_details.voidAll();
        UserBrokerageLoaded next = *current;
        next.selectedExchangeDetail.reset();
        next.selectedExchangeId.reset();
        next.isLoadingDetail = false;
        next.selectedRowIds.clear();
        next.filteredSettings = applyFilters(next);
        emit(next.withAppliedRowsSelected());
    });
    on<ToggleBrokerageRowSelection>([this](ToggleBrokerageRowSelection e, E emit) {
        const UserBrokerageLoaded* current = loaded();
        if (!current)
            return;
        const UserBrokerageSetting* row = current->rowById(e.rowId);
        // A row below the parent's minimum cannot be selected, but deselecting is let through
        // whatever its values.
        if (e.selected && row && current->isRowBelowParentMin(*row))
            return;
        UserBrokerageLoaded next = *current;
        // Removing the id first keeps it from standing in the list twice when a selected row is
        // selected again.
        brkRemoveId(next.selectedRowIds, e.rowId);
        if (e.selected)
            next.selectedRowIds.append(e.rowId);
        emit(std::move(next));
    });
    on<ToggleAllBrokerageRows>([this](ToggleAllBrokerageRows e, E emit) {
        const UserBrokerageLoaded* current = loaded();
        if (!current)
            return;
        UserBrokerageLoaded next = *current;
        if (e.selected) {
            // Selecting starts from an empty list, so ids outside the given ones are dropped as
            // well. Deselecting takes out only the given ids and keeps the rest.
            next.selectedRowIds.clear();
            QHash<QString, const UserBrokerageSetting*> rows;
            for (const UserBrokerageSetting& row : current->allSettings)
                rows.insert(row.id, &row);
            QSet<QString> added;
            for (const QString& id : e.rowIds) {
                // An id without a row gives a null pointer here and is passed over, as are
                // repeated ids and rows that canSelectRow refuses.
                const UserBrokerageSetting* row = rows.value(id);
                if (row && current->canSelectRow(*row) && !added.contains(id)) {
                    added.insert(id);
                    next.selectedRowIds.append(id);
                }
            }
        } else {
            const QSet<QString> dropped(e.rowIds.cbegin(), e.rowIds.cend());
            next.selectedRowIds.removeIf([&dropped](const QString& id) { return dropped.contains(id); });
        }
        emit(std::move(next));
    });
    on<UpdateBrokerageRowValue>([this](UpdateBrokerageRowValue e, E emit) { onEdit(e, emit); });
    on<CancelBrokerageChanges>([this](CancelBrokerageChanges, E emit) {
        const UserBrokerageLoaded* current = loaded();
        if (!current)
            return;
        UserBrokerageLoaded next = *current;
        // Values return to the baselines, meaning what was last read or reset, for symbol rows as
        // well. A row without a baseline keeps its value, and the applied and refused marks are
        // not touched.
        for (UserBrokerageSetting& row : next.allSettings) {
            const auto found = m_baselines.constFind(row.id);
            if (found != m_baselines.constEnd())
                row = brkWithValues(row, found->turnover, found->lot);
        }
        next.filteredSettings = applyFilters(next);
        next.selectedRowIds.clear();
        next.hasPendingEdits = false;
        next.actionError.reset();
        next.actionSuccessMessage.reset();
        emit(std::move(next));
    });
    on<RemoveAppliedBrokerageRow>([this](RemoveAppliedBrokerageRow e, E emit) { onRemoveApplied(e.rowId, emit); });
    on<ClearBrokerageActionMessage>([this](ClearBrokerageActionMessage, E emit) {
        const UserBrokerageLoaded* current = loaded();
        // With no message to clear nothing is emitted, which spares a needless redraw.
        if (!current || (!current->actionError && !current->actionSuccessMessage))
            return;
        UserBrokerageLoaded next = *current;
        next.actionError.reset();
        next.actionSuccessMessage.reset();
        emit(std::move(next));
    });
    on<ApplyBrokerageSettings>([this](ApplyBrokerageSettings e, E emit) { return onApply(std::move(e), emit); });
    on<UserBrokerageUpdatedFromStreamEvent>(
        [this](UserBrokerageUpdatedFromStreamEvent e, E emit) { onStream(e.message, emit); });
    // The feed is optional. A message is added as an event instead of being handled in the
    // callback, so it changes the state by the same way as everything else.
    if (feed)
        m_feed = feed(
            this, [this](const BrokerageStreamMessage& message) { add(UserBrokerageUpdatedFromStreamEvent{message}); });
    // Closing ends the feed so that no message adds an event to a closed bloc. The destructor
    // disconnects again for a bloc destroyed without being closed; a connection that is already
    // gone is simply not found.
    connect(this, &StateHolder::closed, this, [this] { disconnect(m_feed); });
}

UserBrokerageBloc::~UserBrokerageBloc() {
    disconnect(m_feed);
}

// Clearing first is for a full read, where baselines of rows no longer present must go. Without it
// the rows are added to the rest, as when one exchange's symbols arrive.
void UserBrokerageBloc::captureBaselines(const QList<UserBrokerageSetting>& rows, bool clearFirst) {
    if (clearFirst)
        m_baselines.clear();
    for (const UserBrokerageSetting& row : rows)
        m_baselines.insert(row.id, Baseline{row.turnoverWiseBrk, row.symbolWiseBrk});
}

// A row without a baseline counts as edited. The doubles are compared exactly, which works because
// a baseline is a plain copy of the row's values: typing the old number back makes the row
// unedited again.
bool UserBrokerageBloc::isDirty(const UserBrokerageSetting& row) const {
    const auto found = m_baselines.constFind(row.id);
    return found == m_baselines.constEnd() || found->turnover != row.turnoverWiseBrk || found->lot != row.symbolWiseBrk;
}

bool UserBrokerageBloc::anyDirty(const QList<UserBrokerageSetting>& rows) const {
    return std::any_of(rows.cbegin(), rows.cend(), [this](const UserBrokerageSetting& row) { return isDirty(row); });
}

// Brings the marks in line with new values. A row now below its floor loses its applied mark and
// its selection, while one that is not can lose an earlier refusal. The new values are read from
// the rows passed in, not from the state's own, so onEdit can call this before it writes the row.
void UserBrokerageBloc::syncRowStatesForValues(UserBrokerageLoaded& state,
                                               const QList<UserBrokerageSetting>& rows) const {
    // The facts read the floors, types and view mode, which this does not change.
    UserBrokerageRowFacts facts(state);
    QSet<QString> dropped;
    for (const UserBrokerageSetting& row : rows) {
        // A client's marks are kept under the view's mode, others' under the mode given by the
        // row's type and values. Editing one side of a Both row can therefore change which set is
        // touched.
        const QString mode = facts.isClient() ? state.viewMode : facts.applyViewMode(row);
        if (facts.isBelowParentMin(row)) {
            state.appliedRowIdsByViewMode[mode].remove(row.id);
            dropped.insert(row.id);
            continue;
        }
        const bool refused =
            facts.isClient() ? state.isNotAppliedForCurrentView(row.id) : state.isNotAppliedAnyMode(row.id);
        if (refused)
            state.notAppliedRowIdsByViewMode[mode].remove(row.id);
    }
    if (!dropped.isEmpty())
        state.selectedRowIds.removeIf([&dropped](const QString& id) { return dropped.contains(id); });
}

// The event is taken by value because it is read again after the wait, when a reference to the
// caller's object could be gone.
QCoro::Task<> UserBrokerageBloc::onLoad(LoadUserBrokerage event, Emitter<UserBrokerageState> emit) {
    // A load started while this one waits takes over: the ticket is then no longer current, and
    // this load ends without emitting. Reads for an opened exchange are voided as well, since they
    // belong to the state being replaced.
    const RequestTicket ticket = m_loads.begin();
    m_details.voidAll();
    emit(UserBrokerageLoading{});
    auto reading = (*m_getSettings)(GetUserBrokerageSettingsParams{event.userId, true});
    const Result<UserBrokerageSettingsResult> read = co_await reading;
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    UserBrokerageLoaded next;
    next.userId = event.userId;
    next.userType = event.userType;
    next.viewMode = brkTurnover();
    next.appliedRowIdsByViewMode = brkEmptyModes();
    next.notAppliedRowIdsByViewMode = brkEmptyModes();
    // A failed read still ends in a loaded state, with no rows and the message set, so the user is
    // not left on the loading state.
    if (read.isFailure()) {
        next.actionError = read.failure().message();
        emit(std::move(next));
        co_return;
    }
    next.parentBrokerageSettingsByExchangeId = read.value().parentBrokerageSettingsByExchangeId;
    next.apiEntries = read.value().apiEntries;
    next.tradeSettings = read.value().tradeSettings;
    next.allSettings = read.value().settings;
    captureBaselines(next.allSettings, true);
    // The modes depend on the user type, the rows and the parents, so all three are set before
    // asking. Turnover Wise is taken whenever it is allowed, otherwise the first allowed mode.
    const QStringList modes = next.availableViewModes();
    next.viewMode = modes.contains(brkTurnover()) || modes.isEmpty() ? brkTurnover() : modes.first();
    // The marks must be in place before withAppliedRowsSelected runs, as it selects by them.
    next.appliedRowIdsByViewMode = brkSeedApplied(next.allSettings, next.isClientUserDetailsFlow(), next.apiEntries);
    next.filteredSettings = applyFilters(next);
    emit(next.withAppliedRowsSelected());
}

QCoro::Task<> UserBrokerageBloc::onOpen(SelectBrokerageExchangeDetail event, Emitter<UserBrokerageState> emit) {
    const UserBrokerageLoaded* current = loaded();
    if (!current)
        co_return;
    // Both tickets are checked after the wait. The load ticket goes stale when the user is loaded
    // anew, the details ticket when another exchange is opened, this one is closed or the view
    // mode changes. latest() is used for the load because opening an exchange does not begin one.
    const RequestTicket load = m_loads.latest();
    const RequestTicket ticket = m_details.begin();
    UserBrokerageLoaded opening = *current;
    opening.selectedExchangeDetail = event.exchangeName;
    opening.selectedExchangeId = event.exchangeId;
    opening.isLoadingDetail = true;
    opening.selectedRowIds.clear();
    opening.actionError.reset();
    opening.actionSuccessMessage.reset();
    // The table is emptied while the symbols are read, so the rows of the former table do not
    // appear under the newly opened exchange.
    opening.filteredSettings.clear();
    emit(std::move(opening));

    // Without a symbol source a small coroutine supplies a failure, so the code below has one path
    // for both cases. The name is a parameter taken by value because it then lives in the
    // coroutine's frame; a capture would be gone with the temporary lambda.
    auto reading = m_symbols ? m_symbols(event.exchangeId, event.exchangeName)
                             : [](QString name) -> QCoro::Task<Result<QList<UserSettingsCatalogSymbol>>> {
        co_return Failure(FailureKind::server, QStringLiteral("Failed to fetch symbols for ") + name + u'.');
    }(event.exchangeName);
    const Result<QList<UserSettingsCatalogSymbol>> symbols = co_await reading;
    if (!emit.isActive() || !ticket.isCurrent() || !load.isCurrent() || !loaded())
        co_return;
    // The state is fetched again because edits or streamed values may have replaced it during the
    // wait, and the earlier pointer may no longer be good.
    UserBrokerageLoaded next = *loaded();
    next.isLoadingDetail = false;
    if (symbols.isFailure()) {
        const QString message = symbols.failure().message().trimmed();
        // The exchange stays open and only the loading ends. A blank failure message is replaced
        // by one that names the exchange.
        next.actionError =
            message.isEmpty() ? QStringLiteral("Failed to fetch symbols for ") + event.exchangeName + u'.' : message;
        emit(std::move(next));
        co_return;
    }
    const UserDetailsBrokerageSettingEntry* entry = brkEntryOfExchange(next.apiEntries, event.exchangeId);
    const QList<UserBrokerageSetting> symbolRows = UserBrokerageSettingMapper::symbolRowsFromAdminSymbols(
        entry ? std::optional<UserDetailsBrokerageSettingEntry>(*entry) : std::nullopt, event.exchangeId,
        event.exchangeName, symbols.value());
    next.allSettings = brkMergeSymbolRows(next.allSettings, event.exchangeId, symbolRows);
    // Only the new symbol rows get baselines here. Clearing the others would make every other row
    // look edited, since a row without a baseline counts as such.
    captureBaselines(symbolRows, false);
    next.filteredSettings = applyFilters(next);
    emit(next.withAppliedRowsSelected());
}

void UserBrokerageBloc::onEdit(const UpdateBrokerageRowValue& event, Emitter<UserBrokerageState> emit) {
    const UserBrokerageLoaded* current = loaded();
    if (!current)
        return;
    const UserBrokerageSetting* found = current->rowById(event.rowId);
    if (!found)
        return;
    const UserBrokerageSetting updated = brkWithValues(*found, event.turnoverWiseBrk, event.symbolWiseBrk);
    UserBrokerageLoaded next = *current;
    syncRowStatesForValues(next, {updated});
    for (UserBrokerageSetting& row : next.allSettings)
        if (row.id == event.rowId)
            row = updated;
    // An edited row is selected for the next apply if it differs from its baseline and is not
    // below its floor. With a baseline of 20, typing 25 selects the row and typing 20 again
    // deselects it. Removing the id first avoids a double.
    brkRemoveId(next.selectedRowIds, event.rowId);
    if (!next.isRowBelowParentMin(updated) && isDirty(updated))
        next.selectedRowIds.append(event.rowId);
    // Every row is asked, so taking back the last remaining edit also clears the flag.
    next.hasPendingEdits = anyDirty(next.allSettings);
    next.filteredSettings = applyFilters(next);
    emit(std::move(next));
}

void UserBrokerageBloc::onRemoveApplied(const QString& rowId, Emitter<UserBrokerageState> emit) {
    const UserBrokerageLoaded* current = loaded();
    if (!current)
        return;
    // For a client only a mark in the present view can be removed. For others it is looked for in
    // all modes, and without one the event does nothing.
    std::optional<QString> mode;
    if (!current->isClientUserDetailsFlow())
        mode = current->appliedViewModeForRow(rowId);
    else if (current->isAppliedForCurrentView(rowId))
        mode = current->viewMode;
    if (!mode)
        return;
    UserBrokerageLoaded next = *current;
    next.appliedRowIdsByViewMode[*mode].remove(rowId);
    for (UserBrokerageSetting& row : next.allSettings)
        if (row.id == rowId) {
            // The reset is asked of the current state, where the mark is still set, because the
            // mode is read from it; the copy has already lost it. The baseline moves along, so the
            // reset values do not count as an edit.
            row = current->resetRowToApiDefault(row);
            m_baselines.insert(row.id, Baseline{row.turnoverWiseBrk, row.symbolWiseBrk});
        }
    brkRemoveId(next.selectedRowIds, rowId);
    next.hasPendingEdits = anyDirty(next.allSettings);
    next.filteredSettings = applyFilters(next);
    emit(std::move(next));
}

void UserBrokerageBloc::onStream(const BrokerageStreamMessage& message, Emitter<UserBrokerageState> emit) {
    const UserBrokerageLoaded* current = loaded();
    // Messages for other users are passed over. The state keeps its user id as text, so the number
    // is turned into text for the comparison, and ids of 0 or less are refused beforehand.
    if (!current || message.profileId <= 0 || QString::number(message.profileId) != current->userId.trimmed())
        return;
    const std::optional<QList<UserBrokerageSetting>> rows = patchedRows(message.exchanges, current->allSettings);
    if (!rows)
        return; // nothing new: a message heard twice changes nothing the second time
    UserBrokerageLoaded next = *current;
    next.allSettings = *rows;
    next.filteredSettings = applyFilters(next);
    next.actionError.reset();
    next.actionSuccessMessage.reset();
    emit(std::move(next));
}

// Works in stages: check the bulk amounts, put them on the selected rows, refuse negative or too
// low values, fetch missing symbols, mark and show the rows as applied, save, read back. A state
// with isUpdating set is emitted before the first wait, and that is what stops a second apply from
// starting meanwhile.
QCoro::Task<> UserBrokerageBloc::onApply(ApplyBrokerageSettings event, Emitter<UserBrokerageState> emit) {
    const UserBrokerageLoaded* current = loaded();
    if (!current || current->selectedRowIds.isEmpty() || current->isUpdating)
        co_return;
    // A blank bulk field counts as not given, so only the side that was filled in changes on the
    // rows.
    const auto counted = [](const std::optional<QString>& text) -> std::optional<QString> {
        if (!text || text->trimmed().isEmpty())
            return std::nullopt;
        return text->trimmed();
    };
    const std::optional<QString> bulkTurnover = counted(event.bulkTurnover);
    const std::optional<QString> bulkLot = counted(event.bulkLot);
    // Both fields are checked before any row is changed, so a refused amount leaves the rows as
    // they were and only sets the error.
    for (const std::optional<QString>* text : {&bulkTurnover, &bulkLot})
        if (*text && !BrkRules::isValidEnteredAmount(**text)) {
            UserBrokerageLoaded refused = *current;
            refused.actionError =
                QStringLiteral("Enter a valid brokerage amount. Only numbers 0 or greater are allowed.");
            refused.actionSuccessMessage.reset();
            emit(std::move(refused));
            co_return;
        }
    UserBrokerageLoaded s = *current;
    const bool anyBulk = bulkTurnover || bulkLot;
    if (anyBulk) {
        const std::optional<double> turnover =
            bulkTurnover ? std::optional<double>(bulkTurnover->toDouble()) : std::nullopt;
        const std::optional<double> lot = bulkLot ? std::optional<double>(bulkLot->toDouble()) : std::nullopt;
        const QSet<QString> selected(s.selectedRowIds.cbegin(), s.selectedRowIds.cend());
        QList<UserBrokerageSetting> bulked;
        for (UserBrokerageSetting& row : s.allSettings)
            if (selected.contains(row.id)) {
                row = brkWithValues(row, turnover, lot);
                bulked.append(row);
            }
        s.filteredSettings = applyFilters(s);
        s.hasPendingEdits = true;
        syncRowStatesForValues(s, bulked);
    }
    // Read after the bulk step because syncRowStatesForValues deselects rows that the bulk value
    // put below their floor. If that leaves none, nothing is emitted and the state stays as it
    // was.
    const QStringList ids = s.selectedRowIds;
    if (ids.isEmpty())
        co_return;
    // The rows by id, looked up once per selected row instead of searched for.
    const auto indexOf = [](const UserBrokerageLoaded& state) {
        // Positions are stored instead of pointers, so the index stays right when the state is
        // moved on later with its rows in the same places.
        QHash<QString, qsizetype> at;
        at.reserve(state.allSettings.size());
        for (qsizetype i = 0; i < state.allSettings.size(); ++i)
            at.insert(state.allSettings.at(i).id, i);
        return at;
    };
    const auto rowIn = [](const UserBrokerageLoaded& state, const QHash<QString, qsizetype>& at,
                          const QString& id) -> const UserBrokerageSetting* {
        const auto found = at.constFind(id);
        return found == at.constEnd() ? nullptr : &state.allSettings.at(*found);
    };
    const QHash<QString, qsizetype> sAt = indexOf(s);

    const bool turnoverSide = s.viewMode == brkTurnover() || s.viewMode == brkBoth();
    const bool lotSide = s.viewMode == brkLot() || s.viewMode == brkBoth();
    // Only the sides the view mode covers are checked. The first negative value ends the whole
    // apply before anything is sent.
    for (const QString& id : ids) {
        const UserBrokerageSetting* row = rowIn(s, sAt, id);
        if (!row)
            continue;
        std::optional<QString> message;
        if (turnoverSide && row->turnoverWiseBrk < 0)
            message = QStringLiteral("Enter a valid turnover wise brokerage for ") + row->exchangeName + u'.';
        else if (lotSide && row->symbolWiseBrk < 0)
            message = QStringLiteral("Enter a valid lot wise brokerage for ") + row->exchangeName + u'.';
        if (message) {
            s.actionError = message;
            s.actionSuccessMessage.reset();
            emit(std::move(s));
            co_return;
        }
    }
    UserBrokerageRowFacts sFacts(s);
    for (const QString& id : ids) {
        const UserBrokerageSetting* row = rowIn(s, sAt, id);
        if (!row || !sFacts.isBelowParentMin(*row))
            continue;
        // Needed just for the message. The decision has already been made from the row's values
        // and the view mode.
        const std::optional<qint64> floor = s.parentMinForCurrentView(*row);
        QString mode = s.viewMode;
        // Without bulk values, users who are not clients have the refusal filed under the mode of
        // the first selected row found, not the view's. The search cannot come up empty, as the
        // row being refused is itself among the ids.
        if (!anyBulk && !s.isClientUserDetailsFlow()) {
            const auto first =
                std::find_if(ids.cbegin(), ids.cend(), [&](const QString& i) { return rowIn(s, sAt, i) != nullptr; });
            mode = s.applyViewModeForRow(*rowIn(s, sAt, *first));
        }
        // One row below its floor refuses the whole selection: all the ids are marked and
        // deselected, and no part of it is saved.
        for (const QString& refusedId : ids)
            s.notAppliedRowIdsByViewMode[mode].insert(refusedId);
        s.selectedRowIds.clear();
        s.actionError = floor ? QStringLiteral("Brokerage cannot be less than parent value (%1)").arg(*floor)
                              : QStringLiteral("Brokerage value is below the allowed minimum.");
        emit(std::move(s));
        co_return;
    }

    s.isUpdating = true;
    s.actionError.reset();
    // The state is shown updating now only when symbols are read before the save; otherwise the
    // marked state below follows at once and is the one shown (one redraw of every row, not two).
    bool readsSymbols = false;
    // These conditions must match those of the fetching loop below. If a fetch waited while this
    // flag was false, the update would not be shown, and the older copy would be carried on
    // instead of the state current after the wait.
    for (const QString& id : ids)
        if (const UserBrokerageSetting* row = rowIn(s, sAt, id); row && !row->isSymbolRow() && row->exchangeId > 0 &&
                                                                 m_symbols &&
                                                                 !brkHasSymbolRows(s.allSettings, row->exchangeId))
            readsSymbols = true;
    if (readsSymbols)
        emit(s);
    const RequestTicket load = m_loads.latest();
    const QString userId = s.userId;
    // Asked after every wait from here on. If the bloc no longer takes emits, a new load has begun
    // or another user is shown, the apply ends without touching that state.
    const auto stillHere = [&] {
        return emit.isActive() && load.isCurrent() && loaded() && loaded()->userId == userId;
    };

    // The symbols of selected exchanges that the table holds none of yet, so the save sends all.
    QList<const UserBrokerageSetting*> exchangeRows;
    for (const QString& id : ids)
        if (const UserBrokerageSetting* row = rowIn(s, sAt, id); row && !row->isSymbolRow())
            exchangeRows.append(row);
    // Copies are made because these rows are read across the waits and after the state they come
    // from may have been moved away.
    QList<UserBrokerageSetting> selectedExchanges;
    for (const UserBrokerageSetting* row : exchangeRows)
        selectedExchanges.append(*row);
    QList<std::pair<qint64, QList<UserBrokerageSetting>>> fetchedRows;
    QList<qint64> fetched;
    for (const UserBrokerageSetting& row : selectedExchanges) {
        if (row.exchangeId <= 0 || fetched.contains(row.exchangeId) ||
            brkHasSymbolRows(s.allSettings, row.exchangeId) || !m_symbols)
            continue;
        // Noted before the read, so an exchange with more than one selected row is asked for once,
        // even if its read fails.
        fetched.append(row.exchangeId);
        auto reading = m_symbols(row.exchangeId, row.exchangeName);
        const Result<QList<UserSettingsCatalogSymbol>> symbols = co_await reading;
        if (!stillHere())
            co_return;
        if (symbols.isFailure() || symbols.value().isEmpty())
            continue; // saved without those symbols
        const UserDetailsBrokerageSettingEntry* entry = brkEntryOfExchange(s.apiEntries, row.exchangeId);
        fetchedRows.append(
            {row.exchangeId, UserBrokerageSettingMapper::symbolRowsFromAdminSymbols(
                                 entry ? std::optional<UserDetailsBrokerageSettingEntry>(*entry) : std::nullopt,
                                 row.exchangeId, row.exchangeName, symbols.value())});
    }

    // Every step from here works on the state current now, so values typed while the symbols
    // were read stay.
    UserBrokerageLoaded marked = readsSymbols ? *loaded() : std::move(s);
    // An exchange opened during the wait may have brought its symbol rows in already. Those are
    // kept, since values may have been typed into them.
    for (const auto& [exchangeId, rows] : fetchedRows)
        if (!brkHasSymbolRows(marked.allSettings, exchangeId))
            marked.allSettings = brkMergeSymbolRows(marked.allSettings, exchangeId, rows);
    // Copy-down: every symbol of a selected exchange takes the exchange row's values.
    // Without symbols read the rows are those indexed above, in the same places.
    const QHash<QString, qsizetype> markedAt = readsSymbols ? indexOf(marked) : sAt;
    // The values come from the rows as they are now, not from the copies made before the symbols
    // were read. If several selected rows share an exchange, the last one's values are used.
    QHash<qint64, UserBrokerageSetting> byExchange;
    for (const UserBrokerageSetting& row : selectedExchanges)
        if (const UserBrokerageSetting* now = rowIn(marked, markedAt, row.id))
            byExchange.insert(now->exchangeId, *now);
    for (UserBrokerageSetting& row : marked.allSettings)
        if (row.isSymbolRow() && byExchange.contains(row.exchangeId))
            row = brkWithValues(row, byExchange.value(row.exchangeId).turnoverWiseBrk,
                                byExchange.value(row.exchangeId).symbolWiseBrk);
    // Kept so that a failed save can put the marks back, and so taken before any of them changes.
    const BrokerageRowIdsByMode appliedBefore = marked.appliedRowIdsByViewMode;
    // The applied mode clears the other modes of the same exchanges (and their other value,
    // except on a Master's "Both" rows).
    const QString mode = marked.viewMode;
    QSet<qint64> exchangesOf;
    for (const QString& id : ids)
        if (const UserBrokerageSetting* row = rowIn(marked, markedAt, id))
            exchangesOf.insert(row->exchangeId);
    if (!exchangesOf.isEmpty()) {
        const QStringList clear = mode == brkBoth()       ? QStringList{brkTurnover(), brkLot()}
                                  : mode == brkTurnover() ? QStringList{brkBoth(), brkLot()}
                                                          : QStringList{brkBoth(), brkTurnover()};
        for (const QString& other : clear) {
            // This goes by exchange and not by selected row: applying a single symbol in Turnover
            // Wise takes the Both and Lot Wise marks off every row of its exchange.
            QSet<QString>& applied = marked.appliedRowIdsByViewMode[other];
            for (const UserBrokerageSetting& row : std::as_const(marked.allSettings))
                if (exchangesOf.contains(row.exchangeId))
                    applied.remove(row.id);
        }
        UserBrokerageRowFacts facts(marked); // type labels only: the values change below
        // Applying in Turnover Wise turns a row holding turnover 40 and lot 10 into 40 and 0, and
        // that is what gets sent. Applying in Both leaves the two values alone.
        if (mode != brkBoth())
            for (UserBrokerageSetting& row : marked.allSettings) {
                if (!exchangesOf.contains(row.exchangeId))
                    continue;
                if (!facts.isClient() && facts.typeLabel(row) == brkBoth())
                    continue;
                if (mode == brkTurnover())
                    row.symbolWiseBrk = 0;
                else
                    row.turnoverWiseBrk = 0;
            }
    }
    QSet<QString>& appliedNow = marked.appliedRowIdsByViewMode[mode];
    for (const QString& id : ids)
        appliedNow.insert(id);
    // The rows are shown as applied before the server has answered; the failure branch below takes
    // that back.
    marked.filteredSettings = applyFilters(marked);
    marked.isUpdating = true;
    marked.actionError.reset();
    emit(marked);
    // Kept to find values typed during the save: a row that differs from what was sent has been
    // changed since.
    const QList<UserBrokerageSetting> sentRows = marked.allSettings;

    auto saving = (*m_updateSettings)(
        UpdateBrokerageSettingsParams{marked.userId, marked.userType, marked.apiEntries, sentRows, ids, mode});
    const Result<UserBrokerageUpdateOutcome> saved = co_await saving;
    if (!stillHere())
        co_return;
    if (saved.isFailure()) {
        UserBrokerageLoaded failed = *loaded();
        // Only the marks go back. The rows keep their present values, including those copied down
        // or set to 0 above, so the change can be applied again.
        failed.appliedRowIdsByViewMode = appliedBefore;
        for (const QString& id : ids)
            failed.notAppliedRowIdsByViewMode[failed.viewMode].insert(id);
        failed.selectedRowIds.clear();
        failed.isUpdating = false;
        const QString message = saved.failure().message().trimmed();
        failed.actionError = message.isEmpty() ? QStringLiteral("Failed to update brokerage settings.") : message;
        failed.filteredSettings = applyFilters(failed);
        emit(std::move(failed));
        co_return;
    }
    auto reading = (*m_getSettings)(GetUserBrokerageSettingsParams{marked.userId, false});
    const Result<UserBrokerageSettingsResult> reread = co_await reading;
    if (!stillHere())
        co_return;
    UserBrokerageLoaded done = *loaded();
    done.isUpdating = false;
    // Stored either way: the save is done; a failed read back is its own error.
    done.actionSuccessMessage = QStringLiteral("applied");
    // The rows were stored, so their refusal marks under this mode go even when the read back
    // fails.
    QSet<QString>& refusedNow = done.notAppliedRowIdsByViewMode[mode];
    for (const QString& id : ids)
        refusedNow.remove(id);
    if (reread.isFailure()) {
        const QString message = reread.failure().message().trimmed();
        done.actionError = message.isEmpty() ? QStringLiteral("Failed to refresh brokerage settings.") : message;
        emit(std::move(done));
        co_return;
    }
    const UserBrokerageSettingsResult& result = reread.value();
    QList<UserBrokerageSetting> rows = result.settings;
    // The symbol rows on show are carried over with the server's values put on them, replacing any
    // the answer holds for that exchange, so the open table keeps its symbols.
    if (done.selectedExchangeDetail && !done.selectedExchangeDetail->trimmed().isEmpty() &&
        done.selectedExchangeId.value_or(0) > 0) {
        const qint64 open = *done.selectedExchangeId;
        QList<UserBrokerageSetting> openSymbols;
        for (const UserBrokerageSetting& row : done.allSettings)
            if (row.exchangeId == open && !row.symbolName.value_or(QString()).trimmed().isEmpty())
                openSymbols.append(row);
        rows = brkMergeSymbolRows(rows, open,
                                  brkApplySavedToSymbolRows(openSymbols, brkEntryOfExchange(result.apiEntries, open)));
    }
    // The baselines must hold the server's answer before typed values are laid over it. If 40 was
    // sent and answered but 45 has been typed since, the baseline is 40, the row shows 45 and it
    // still counts as an edit.
    captureBaselines(rows, true);
    // Values typed while the save ran stay over what the server answered, still pending.
    QHash<QString, const UserBrokerageSetting*> sentById;
    for (const UserBrokerageSetting& row : sentRows)
        sentById.insert(row.id, &row);
    QStringList typedMeanwhile;
    QHash<QString, QList<qsizetype>> rowsAt; // built at the first value typed meanwhile
    for (const UserBrokerageSetting& now : done.allSettings) {
        const UserBrokerageSetting* sent = sentById.value(now.id);
        // A row that was not sent, or still holds what was sent, takes the server's values.
        if (!sent || (sent->turnoverWiseBrk == now.turnoverWiseBrk && sent->symbolWiseBrk == now.symbolWiseBrk))
            continue;
        if (rowsAt.isEmpty())
            for (qsizetype i = 0; i < rows.size(); ++i)
                rowsAt[rows.at(i).id].append(i);
        // The lookup gives a list of positions, so each row sharing the id receives the typed
        // values.
        for (const qsizetype i : rowsAt.value(now.id)) {
            UserBrokerageSetting& row = rows[i];
            row = brkWithValues(row, now.turnoverWiseBrk, now.symbolWiseBrk);
            typedMeanwhile.append(row.id);
        }
    }
    done.allSettings = rows;
    done.apiEntries = result.apiEntries;
    done.parentBrokerageSettingsByExchangeId = result.parentBrokerageSettingsByExchangeId;
    done.tradeSettings = result.tradeSettings;
    // The marks are built anew from the rows and the server's entries, which replaces those set
    // before the save was answered.
    done.appliedRowIdsByViewMode = brkSeedApplied(rows, done.isClientUserDetailsFlow(), result.apiEntries);
    // Rows typed into meanwhile stay selected for the next apply. The saved ones are dropped, and
    // those that count as applied on this view come back through withAppliedRowsSelected.
    done.selectedRowIds = typedMeanwhile;
    done.hasPendingEdits = anyDirty(rows);
    done.actionError.reset();
    done.filteredSettings = applyFilters(done);
    emit(done.withAppliedRowsSelected());
}

} // namespace brakenvale
