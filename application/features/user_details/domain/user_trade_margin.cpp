/*
 * Builds the rows of the trade margin settings from the user's, the administrator's and the
 * parent's entries, and decides which rows a view mode shows. Administrator settings are first
 * reduced to one entry per exchange, then merged with the user's own, and the merged entries
 * become exchange rows or, for one exchange, symbol rows. Allowed types and floors are worked out
 * separately and passed in when rows are built. The isApplied flag set during the merge marks
 * entries that hold the user's own settings, and later steps choose their fallbacks by it.
 */
#include "features/user_details/domain/user_trade_margin.h"
#include "core/utils/number_readers.h"

#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace brakenvale {

// Text for a minimum margin, or nothing when there is no floor to speak of. Writing the test as
// !(x > 0) also turns away NaN, which x <= 0 would let through.
std::optional<QString> UserTradeMargin::positiveFloorHint(const std::optional<double>& floor) {
    if (!floor || !(*floor > 0))
        return std::nullopt;
    // Whole figures are printed as integers, so 250000 can't appear with an exponent; 12.5 goes to
    // the shortest form below. The 9e15 bound keeps the cast within qint64 and keeps infinity out,
    // since infinity equals its own trunc.
    if (*floor == std::trunc(*floor) && *floor < 9e15)
        return QString::number(qint64(*floor));
    return QString::number(*floor, 'g', QLocale::FloatingPointShortest);
}

// An argument left as nullopt keeps the present figure, while a given 0 replaces it. The copy is
// always unselected, even when no figure changes.
UserTradeMargin UserTradeMargin::withValues(std::optional<QString> label, std::optional<double> intradayPct,
                                            std::optional<double> intradayAmt, std::optional<double> cfPct,
                                            std::optional<double> cfAmt) const {
    UserTradeMargin copy = *this;
    if (label)
        copy.marginTypeLabel = *label;
    copy.intradayMarginPercentage = intradayPct.value_or(intradayMarginPercentage);
    copy.intradayMarginAmount = intradayAmt.value_or(intradayMarginAmount);
    copy.carryForwardMarginPercentage = cfPct.value_or(carryForwardMarginPercentage);
    copy.carryForwardMarginAmount = cfAmt.value_or(carryForwardMarginAmount);
    copy.isSelected = false;
    return copy;
}

UserTradeMarginMetadata
UserTradeMarginMetadata::fromTradeSettingEntries(const QList<UserDetailsTradeSettingEntry>& entries,
                                                 const QHash<int, QString>& names) {
    UserTradeMarginMetadata metadata;
    for (const UserDetailsTradeSettingEntry& entry : entries) {
        if (entry.exchangeId <= 0)
            continue;
        // The name map is keyed by int, hence the cast. An exchange with no stored name, or a
        // blank one, is shown by its id.
        const QString stored = names.value(int(entry.exchangeId)).trimmed();
        const QString name = stored.isEmpty() ? QString::number(entry.exchangeId) : stored;
        metadata.exchanges.append(UserTradeMarginExchangeOption{entry.exchangeId, name});
    }
    // Sorts without regard to case, and equal names keep the order of the entries. Ids standing in
    // for names sort as text, so "10" comes before "9".
    std::stable_sort(metadata.exchanges.begin(), metadata.exchanges.end(),
                     [](const UserTradeMarginExchangeOption& a, const UserTradeMarginExchangeOption& b) {
                         return a.exchangeName.toUpper() < b.exchangeName.toUpper();
                     });
    return metadata;
}

namespace {

// Tells whether a margin type belongs in a view. A "both" type belongs in the percentage view and
// in the amount view; bothIsMode decides whether it also belongs in a view of its own. A blank
// type belongs nowhere, so callers must settle their default for blanks first.
bool marginTypeCoversViewMode(const QString& type, const QString& mode, bool bothIsMode) {
    if (type.trimmed().isEmpty())
        return false;
    const QString normalized = TradeMarginSettingsUtil::normalizeMarginTypeLabel(type);
    if (normalized == trade_settings::TradeMarginTypeLabels::both())
        return mode == trade_settings::TradeMarginTypeLabels::percentageWise() ||
               mode == trade_settings::TradeMarginTypeLabels::amountWise() ||
               (bothIsMode && mode == trade_settings::TradeMarginTypeLabels::both());
    return normalized == mode;
}

} // namespace

// Brings API words and display labels to one label, so that the callers can compare with ==. Upper
// case serves the comparison only: text not matched here goes to fromApi trimmed but in its own
// case.
QString TradeMarginSettingsUtil::normalizeMarginTypeLabel(const std::optional<QString>& label) {
    const QString trimmed = label.value_or(QString()).trimmed();
    const QString upper = trimmed.toUpper();
    if (upper == u"PERCENTAGE" || upper == u"PERCENTAGE WISE")
        return trade_settings::TradeMarginTypeLabels::percentageWise();
    if (upper == u"AMOUNT")
        return trade_settings::TradeMarginTypeLabels::amountWise();
    return trade_settings::TradeMarginTypeLabels::fromApi(trimmed);
}

// The allowed type takes the place of the row's own whenever it is given. With allowed "AMOUNT"
// and a row of "PERCENTAGE", the row shows in the amount view only. With neither type known, it
// shows in the percentage view.
bool TradeMarginSettingsUtil::matchesViewModeFromOperations(const std::optional<QString>& allowedLabel,
                                                            const QString& rowLabel, const QString& mode) {
    const QString allowed = allowedLabel.value_or(QString()).trimmed();
    const QString type = allowed.isEmpty() ? rowLabel.trimmed() : allowed;
    if (type.isEmpty())
        return mode == trade_settings::TradeMarginTypeLabels::percentageWise();
    return marginTypeCoversViewMode(type, mode, true);
}

// Here either type is enough, unlike matchesViewModeFromOperations: allowed "AMOUNT" with a row of
// "PERCENTAGE" shows in both the amount and the percentage view. As bothIsMode is false, a "both"
// type does not match the combined view.
bool TradeMarginSettingsUtil::matchesViewModeForClientFlow(const QString& rowLabel, const QString& mode,
                                                           const std::optional<QString>& allowedLabel) {
    const QString allowed = allowedLabel.value_or(QString()).trimmed();
    if (allowed.isEmpty() && rowLabel.trimmed().isEmpty())
        return mode == trade_settings::TradeMarginTypeLabels::percentageWise();
    return marginTypeCoversViewMode(allowed, mode, false) || marginTypeCoversViewMode(rowLabel, mode, false);
}

// Looks at the allowed type alone, so a row that is itself "both" does not grant the switch. A
// blank allowed type means no switch.
bool TradeMarginSettingsUtil::canSwitchMarginSide(const std::optional<QString>& allowedLabel) {
    const QString allowed = allowedLabel.value_or(QString()).trimmed();
    return !allowed.isEmpty() && normalizeMarginTypeLabel(allowed) == trade_settings::TradeMarginTypeLabels::both();
}

// The text of a row's margin type in a given view. A row that can be read either way takes the
// name of the view; any other keeps its own type. An amount row in the percentage view still reads
// as amount, unless the allowed type is "both".
QString TradeMarginSettingsUtil::displayMarginType(const QString& rowLabel, const QString& mode,
                                                   const std::optional<QString>& allowedLabel) {
    using Labels = trade_settings::TradeMarginTypeLabels;
    if (mode == Labels::both())
        return QStringLiteral("Percentage Wise / Amount Wise");
    const QString row = normalizeMarginTypeLabel(rowLabel);
    // A mode that is neither of the two sides has no name to lend the row, so the row's own type
    // is shown.
    if (mode != Labels::percentageWise() && mode != Labels::amountWise())
        return row;
    return row == Labels::both() || canSwitchMarginSide(allowedLabel) ? mode : row;
}

// Compares for equality and does not use the covering rule above: settings applied as "both" count
// as applied in the combined view only, not in the percentage or amount view.
bool TradeMarginSettingsUtil::isClientAppliedOnView(const std::optional<QString>& appliedLabel, bool isApplied,
                                                    const QString& rowLabel, const QString& mode) {
    if (!isApplied)
        return false;
    const QString applied = appliedLabel.value_or(QString()).trimmed();
    // An applied row may carry no applied type, as the row builders leave it unset when the entry
    // has none; the row's label then stands in.
    const QString label = applied.isEmpty() ? rowLabel.trimmed() : applied;
    return !label.isEmpty() && normalizeMarginTypeLabel(label) == mode;
}

// Knows the API words only. Null, blank and unknown words all give percentage wise, and so would a
// display label such as "Amount Wise"; labels belong in normalizeMarginTypeLabel.
QString UserTradeMarginMapper::marginTypeApiToUi(const std::optional<QString>& type) {
    const QString t = type.value_or(QString()).trimmed().toUpper();
    if (t == u"AMOUNT")
        return trade_settings::TradeMarginTypeLabels::amountWise();
    if (t == u"BOTH")
        return trade_settings::TradeMarginTypeLabels::both();
    return trade_settings::TradeMarginTypeLabels::percentageWise();
}

// Keeps "no type" apart from percentage, which marginTypeApiToUi would merge. The allowed and
// applied labels need this, as their readers treat a missing type as a case of its own.
std::optional<QString> UserTradeMarginMapper::marginTypeApiToUiOrNull(const std::optional<QString>& type) {
    if (!type || type->trimmed().isEmpty())
        return std::nullopt;
    return marginTypeApiToUi(type);
}

// The optional result lets a caller go on to its next source when there is no figure.
std::optional<double> UserTradeMarginMapper::nullableParseMarginValue(const std::optional<QString>& text) {
    return realFromText(text.value_or(QString()));
}

// Reduces the administrator's settings to exchange level. Rows for a single symbol are passed
// over, and of several rows for one exchange the first counts.
QList<UserDetailsTradeSettingEntry>
UserTradeMarginMapper::entriesFromAdminTradeSettings(const QList<trade_settings::TradeSetting>& settings) {
    QList<UserDetailsTradeSettingEntry> entries;
    QList<qint64> seen;
    for (const trade_settings::TradeSetting& setting : settings) {
        if (setting.exchangeId < 1 || (setting.symbolId && *setting.symbolId >= 1) || seen.contains(setting.exchangeId))
            continue;
        seen.append(setting.exchangeId);
        UserDetailsTradeSettingEntry entry;
        entry.exchangeId = setting.exchangeId;
        // The setting holds a display label while an entry holds the API word. A label toApi has
        // no word for is kept in upper case, and an empty one counts as percentage.
        const QString label = setting.marginType;
        if (label.isEmpty())
            entry.values.marginType = QStringLiteral("PERCENTAGE");
        else
            entry.values.marginType =
                trade_settings::TradeMarginTypeLabels::toApi(label).value_or(label.trimmed().toUpper());
        entry.values.marginPct = nullableParseMarginValue(setting.intMarginPercentage);
        entry.values.marginAmt = nullableParseMarginValue(setting.intMarginAmt);
        entry.values.cfMarginPct = nullableParseMarginValue(setting.cfMarginPercentage);
        entry.values.cfMarginAmt = nullableParseMarginValue(setting.cfMarginAmt);
        // Marks the figures as the administrator's. symbolRowsFromAdminSymbols then puts a
        // symbol's catalogue figure before the exchange's.
        entry.isApplied = false;
        entries.append(entry);
    }
    return entries;
}

// Gives one entry for each distinct id above 0 in exchangeIds, in that order, whether or not
// anyone has settings for it. Entries for exchanges outside the list are dropped.
QList<UserDetailsTradeSettingEntry>
UserTradeMarginMapper::combinedEntriesFromDetailsAndAdmin(const QList<qint64>& exchangeIds,
                                                          const QList<UserDetailsTradeSettingEntry>& user,
                                                          const QList<trade_settings::TradeSetting>& settings) {
    QHash<qint64, UserDetailsTradeSettingEntry> admin;
    for (const UserDetailsTradeSettingEntry& entry : entriesFromAdminTradeSettings(settings))
        admin.insert(entry.exchangeId, entry);
    // insert replaces, so of two user entries for one exchange the last counts, whereas the
    // administrator's list was already cut to the first.
    QHash<qint64, UserDetailsTradeSettingEntry> own;
    for (const UserDetailsTradeSettingEntry& entry : user)
        if (entry.exchangeId >= 1)
            own.insert(entry.exchangeId, entry);
    QList<UserDetailsTradeSettingEntry> out;
    QList<qint64> seen;
    for (const qint64 id : exchangeIds) {
        if (id <= 0 || seen.contains(id))
            continue;
        seen.append(id);
        const auto mine = own.constFind(id);
        const auto theirs = admin.constFind(id);
        // The user's entry goes in unchanged, with the isApplied it came with; only the merge
        // below sets that flag itself.
        if (mine != own.constEnd() && theirs == admin.constEnd()) {
            out.append(*mine);
        } else if (mine == own.constEnd() && theirs != admin.constEnd()) {
            out.append(*theirs);
        } else if (mine == own.constEnd()) {
            // Neither side has settings: the exchange still gets an entry, so that it gets a row,
            // with its figures left unset.
            UserDetailsTradeSettingEntry bare;
            bare.exchangeId = id;
            bare.isApplied = false;
            out.append(bare);
        } else {
            const UserDetailsTradeSettingValues& u = mine->values;
            const UserDetailsTradeSettingValues& a = theirs->values;
            UserDetailsTradeSettingEntry merged;
            merged.exchangeId = id;
            // Merged field by field, the user's value first. With a user margin of 20 and no carry
            // forward, against the administrator's 10 and 15, the result is 20 and 15. A user's
            // figure of 0 is a value and is kept; a blank type is not.
            merged.values.marginType = u.marginType && !u.marginType->trimmed().isEmpty() ? u.marginType : a.marginType;
            merged.values.marginPct = u.marginPct ? u.marginPct : a.marginPct;
            merged.values.marginAmt = u.marginAmt ? u.marginAmt : a.marginAmt;
            merged.values.cfMarginPct = u.cfMarginPct ? u.cfMarginPct : a.cfMarginPct;
            merged.values.cfMarginAmt = u.cfMarginAmt ? u.cfMarginAmt : a.cfMarginAmt;
            // Symbol settings come from the user alone, as entriesFromAdminTradeSettings fills
            // none.
            merged.symbols = mine->symbols;
            merged.isApplied = true;
            out.append(merged);
        }
    }
    return out;
}

// The margin type allowed on each exchange, as trimmed API text; the row builders turn it into a
// label.
QHash<qint64, QString> UserTradeMarginMapper::allowedMarginTypes(const QList<UserDetailsTradeSettingEntry>& admin,
                                                                 const QList<UserDetailsTradeSettingEntry>& parent) {
    QHash<qint64, QString> types;
    // The order matters: the parent's list comes second, so its type replaces the administrator's.
    // With "BOTH" from the administrator and "AMOUNT" from the parent the result is "AMOUNT"; a
    // blank parent type leaves "BOTH" standing.
    for (const QList<UserDetailsTradeSettingEntry>* list : {&admin, &parent})
        for (const UserDetailsTradeSettingEntry& entry : *list) {
            const QString type = entry.values.marginType.value_or(QString()).trimmed();
            if (entry.exchangeId > 0 && !type.isEmpty())
                types.insert(entry.exchangeId, type);
        }
    return types;
}

QHash<qint64, UserDetailsTradeSettingEntry>
UserTradeMarginMapper::parentFloorEntries(const QList<UserDetailsTradeSettingEntry>& admin,
                                          const QList<UserDetailsTradeSettingEntry>& parent) {
    // A parent's entry that speaks of no margin, neither a type nor a figure (its Equity step's
    // interest alone), leaves the administrator's floors in place, as the parent's own orders are
    // held to those margins.
    const auto givesMargin = [](const UserDetailsTradeSettingValues& v) {
        return !v.marginType.value_or(QString()).trimmed().isEmpty() || v.marginPct || v.marginAmt || v.cfMarginPct ||
               v.cfMarginAmt;
    };
    // A margin on a single symbol is enough for the parent's entry to count, even when its
    // exchange level values are empty.
    const auto entryGivesMargin = [&givesMargin](const UserDetailsTradeSettingEntry& entry) {
        if (givesMargin(entry.values))
            return true;
        for (const UserDetailsTradeSettingSymbolEntry& symbol : entry.symbols)
            if (givesMargin(symbol.values))
                return true;
        return false;
    };
    QHash<qint64, UserDetailsTradeSettingEntry> floors;
    // Administrator entries go in first and without the margin test; a parent entry that passes it
    // then replaces the whole entry. Figures are not merged: one the parent's entry leaves out is
    // not filled from the administrator's.
    for (const QList<UserDetailsTradeSettingEntry>* list : {&admin, &parent})
        for (const UserDetailsTradeSettingEntry& entry : *list)
            if (entry.exchangeId > 0 && (list == &admin || entryGivesMargin(entry)))
                floors.insert(entry.exchangeId, entry);
    return floors;
}

// Makes one row per entry, sorted by exchange name without regard to case. The maps are only
// looked up, so an exchange missing from them still gets its row.
QList<UserTradeMargin> UserTradeMarginMapper::fromAllExchangeEntries(
    const QHash<qint64, QString>& allowedTypes, const QList<UserDetailsTradeSettingEntry>& entries,
    const QHash<int, QString>& exchangeNames, const QHash<qint64, UserDetailsTradeSettingEntry>& floors) {
    QList<UserTradeMargin> rows;
    for (const UserDetailsTradeSettingEntry& entry : entries) {
        const QString stored = exchangeNames.value(int(entry.exchangeId)).trimmed();
        const auto floor = floors.constFind(entry.exchangeId);
        // A pointer to member lets one lambda read any of the four figures. The end check has to
        // come first, as an exchange without a floor has no entry to read.
        const auto floorOf = [&floor, &floors](std::optional<double> UserDetailsTradeSettingValues::*field) {
            return floor == floors.constEnd() ? std::nullopt : floor->values.*field;
        };
        UserTradeMargin row;
        row.id = QStringLiteral("exchange_") + QString::number(entry.exchangeId);
        row.exchangeId = entry.exchangeId;
        row.exchange = stored.isEmpty() ? QString::number(entry.exchangeId) : stored;
        row.marginTypeLabel = marginTypeApiToUi(entry.values.marginType);
        // An exchange with no allowed type keeps nullopt here, while the row's own type above
        // falls back to percentage.
        row.allowedMarginTypeLabel = marginTypeApiToUiOrNull(
            allowedTypes.contains(entry.exchangeId) ? std::optional<QString>(allowedTypes.value(entry.exchangeId))
                                                    : std::nullopt);
        // A missing margin becomes 0 in the row, but the floors below stay optional, so "no floor"
        // remains distinct from a floor of 0.
        row.intradayMarginPercentage = entry.values.marginPct.value_or(0);
        row.intradayMarginAmount = entry.values.marginAmt.value_or(0);
        row.carryForwardMarginPercentage = entry.values.cfMarginPct.value_or(0);
        row.carryForwardMarginAmount = entry.values.cfMarginAmt.value_or(0);
        row.parentMarginPct = floorOf(&UserDetailsTradeSettingValues::marginPct);
        row.parentMarginAmt = floorOf(&UserDetailsTradeSettingValues::marginAmt);
        row.parentCfMarginPct = floorOf(&UserDetailsTradeSettingValues::cfMarginPct);
        row.parentCfMarginAmt = floorOf(&UserDetailsTradeSettingValues::cfMarginAmt);
        row.isApplied = entry.isApplied;
        if (row.isApplied)
            row.appliedMarginTypeLabel = marginTypeApiToUiOrNull(entry.values.marginType);
        rows.append(row);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const UserTradeMargin& a, const UserTradeMargin& b) {
        return a.exchange.toUpper() < b.exchange.toUpper();
    });
    return rows;
}

// Makes the symbol rows of one exchange from its symbol list. Symbols that appear only in the
// user's entry or in the floor get no row.
QList<UserTradeMargin> UserTradeMarginMapper::symbolRowsFromAdminSymbols(
    const std::optional<QString>& allowedType, const UserDetailsTradeSettingEntry& entry, qint64 exchangeId,
    const QString& exchangeName, const std::optional<UserDetailsTradeSettingEntry>& floor,
    const QList<UserSettingsCatalogSymbol>& symbols) {
    // These maps hold pointers into entry and floor, which outlive them. When a symbol is listed
    // twice, the later values count.
    QHash<qint64, const UserDetailsTradeSettingValues*> own;
    QSet<qint64> ownIds;
    for (const UserDetailsTradeSettingSymbolEntry& symbol : entry.symbols) {
        own.insert(symbol.symbolId, &symbol.values);
        ownIds.insert(symbol.symbolId);
    }
    QHash<qint64, const UserDetailsTradeSettingValues*> parents;
    if (floor)
        for (const UserDetailsTradeSettingSymbolEntry& symbol : floor->symbols)
            parents.insert(symbol.symbolId, &symbol.values);
    const QString exchangeLabel = marginTypeApiToUi(entry.values.marginType);
    const std::optional<QString> allowedLabel = marginTypeApiToUiOrNull(allowedType);
    using Field = std::optional<double> UserDetailsTradeSettingValues::*;

    // The names first, each upper-cased once and sorted, so the rows are built once in order
    // (an exchange may hold thousands of symbols).
    QList<std::pair<QString, qsizetype>> order;
    order.reserve(symbols.size());
    // The index refers to symbols, not to a place in order, because symbols without a valid id or
    // a name are skipped.
    for (qsizetype i = 0; i < symbols.size(); ++i) {
        const UserSettingsCatalogSymbol& symbol = symbols[i];
        if (symbol.symbolId < 1)
            continue;
        const QString title = symbol.title.trimmed();
        const QString name = title.isEmpty() ? symbol.symbol.trimmed() : title;
        if (!name.isEmpty())
            order.append({name.toUpper(), i});
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    QList<UserTradeMargin> rows;
    rows.reserve(order.size());
    for (const auto& [upper, index] : order) {
        const UserSettingsCatalogSymbol& symbol = symbols[index];
        const QString title = symbol.title.trimmed();
        // Worked out again because the sort key is in upper case and the row shows the name as
        // written.
        const QString name = title.isEmpty() ? symbol.symbol.trimmed() : title;
        const UserDetailsTradeSettingValues* mine = own.value(symbol.symbolId);
        const UserDetailsTradeSettingValues* parent = parents.value(symbol.symbolId);
        // A user without margins of its own on the exchange is held to the administrator's of the
        // symbol, which its record gives (the symbol's own where written), before the exchange's.
        const auto value = [&](Field field, const QString& catalogueText) {
            // Sources in turn: the user's figure for the symbol, the catalogue's if the entry is
            // not applied, the exchange's, the catalogue's after all, then 0. With 20 on the
            // exchange and 12 in the catalogue, an applied entry gives 20 and one not applied
            // gives 12.
            if (mine && mine->*field)
                return *(mine->*field);
            const std::optional<double> catalogue = nullableParseMarginValue(catalogueText);
            if (!entry.isApplied && catalogue)
                return *catalogue;
            if (entry.values.*field)
                return *(entry.values.*field);
            return catalogue.value_or(0);
        };
        // The floor's figure for the symbol goes before its exchange figure, one field at a time:
        // with 30 on the symbol and 20 on the exchange the floor is 30, and without the symbol's
        // figure it is 20.
        const auto floorOf = [&](Field field) -> std::optional<double> {
            if (parent && parent->*field)
                return parent->*field;
            return floor ? floor->values.*field : std::nullopt;
        };
        UserTradeMargin row;
        // Exchange 3 and symbol 41 give "3_41", a form apart from the "exchange_3" of an exchange
        // row.
        row.id = QString::number(exchangeId) + u'_' + QString::number(symbol.symbolId);
        row.exchangeId = exchangeId;
        row.symbolId = symbol.symbolId;
        row.isExchangeRow = false;
        row.exchange = exchangeName;
        row.symbol = name;
        const QString ownType = symbol.marginType.trimmed();
        // Follows the same preference as the figures: an applied entry's type goes before the
        // symbol's, while one not applied yields to the symbol's type where that is written. With
        // neither, the row is percentage wise.
        if (entry.values.marginType && (entry.isApplied || ownType.isEmpty())) {
            row.marginTypeLabel = exchangeLabel;
        } else {
            row.marginTypeLabel = ownType.isEmpty() ? trade_settings::TradeMarginTypeLabels::percentageWise()
                                                    : trade_settings::TradeMarginTypeLabels::fromApi(ownType);
        }
        row.allowedMarginTypeLabel = allowedLabel;
        row.intradayMarginPercentage = value(&UserDetailsTradeSettingValues::marginPct, symbol.marginPercentage);
        row.intradayMarginAmount = value(&UserDetailsTradeSettingValues::marginAmt, symbol.marginAmount);
        row.carryForwardMarginPercentage = value(&UserDetailsTradeSettingValues::cfMarginPct, symbol.cfMarginPct);
        row.carryForwardMarginAmount = value(&UserDetailsTradeSettingValues::cfMarginAmt, symbol.cfMarginAmt);
        row.parentMarginPct = floorOf(&UserDetailsTradeSettingValues::marginPct);
        row.parentMarginAmt = floorOf(&UserDetailsTradeSettingValues::marginAmt);
        row.parentCfMarginPct = floorOf(&UserDetailsTradeSettingValues::cfMarginPct);
        row.parentCfMarginAmt = floorOf(&UserDetailsTradeSettingValues::cfMarginAmt);
        // An applied entry without symbols covers the whole exchange; one that lists symbols
        // covers those alone. With 41 and 42 listed, row 43 is not applied, though its figures
        // still follow the applied entry's order of sources.
        row.isApplied = entry.isApplied && (entry.symbols.isEmpty() || ownIds.contains(symbol.symbolId));
        if (row.isApplied)
            row.appliedMarginTypeLabel = marginTypeApiToUiOrNull(entry.values.marginType);
        rows.append(std::move(row));
    }
    return rows;
}

} // namespace brakenvale
