/*
 * Derives display values from the state's own fields: the chosen ban-by kinds, the rows they keep,
 * the roll-over mappings matching the search, and the symbol labels. The methods are const and
 * work out their answer anew on every call, so a changed field needs no refresh here. The label
 * and the row filter both start from normalizedBanByFilters(), and resolvedSymbol() relies on the
 * order of symbolDropdownItems().
 */
#include "features/symbol_settings/presentation/script_settings_bloc.h"

#include "features/symbol_settings/domain/symbol_setting_reader.h"
#include "features/symbol_settings/presentation/script_settings_bloc_internal.h"

#include <algorithm>

namespace brakenvale::symbol_settings {

namespace {

// The row kind of a ban-by text as the table filters by it.
QString ssbRowKind(const ScriptSetting& row) {
    return ScriptSetting::normalizeBanByType(row.banByType.value_or(QString()), row.exchangeName.value_or(QString()));
}

} // namespace

// Keeps the order of first entry: " admin " and "ADMIN" come out as one entry, and a text that
// ssbKnownKind() does not know is dropped.
QStringList BanScriptFilterState::normalizedBanByFilters() const {
    QStringList out;
    for (const QString& entry : banByFilters) {
        const QString upper = entry.trimmed().toUpper();
        if (ssbKnownKind(upper) && !out.contains(upper))
            out.append(upper);
    }
    return out;
}

// The kinds are tried in a fixed order, whatever order they were chosen in: MASTER before EXCHANGE
// still gives "Exchange".
std::optional<QString> BanScriptFilterState::banByFilterLabel() const {
    const QStringList kinds = normalizedBanByFilters();
    if (kinds.contains(u"EXCHANGE"))
        return QStringLiteral("Exchange");
    if (kinds.contains(u"ADMIN"))
        return QStringLiteral("Admin");
    if (kinds.contains(u"MASTER"))
        return QStringLiteral("Master");
    return std::nullopt;
}

QList<ScriptSetting> BanScriptFilterState::filterSettingsByBanBy(const QList<ScriptSetting>& rows) const {
    const QStringList kinds = normalizedBanByFilters();
    // Only a single kind narrows the rows; none or several return them all.
    if (kinds.size() != 1)
        return rows;
    const QString& kind = kinds.front();
    QList<ScriptSetting> kept;
    for (const ScriptSetting& row : rows) {
        const QString rowKind = ssbRowKind(row);
        // A row whose kind comes out empty stays under any filter.
        if (rowKind.isEmpty() || rowKind == kind || row.displayBanBy().trimmed().toUpper() == kind)
            kept.append(row);
    }
    return kept;
}

QList<RolloverMapping> BanScriptFilterState::filteredRolloverMappings() const {
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty())
        return rolloverMappings;
    QList<RolloverMapping> kept;
    for (const RolloverMapping& m : rolloverMappings)
        if (m.fromSymbol.toLower().contains(needle) || m.toSymbol.toLower().contains(needle) ||
            m.exchangeName.toLower().contains(needle) || m.notes.toLower().contains(needle))
            kept.append(m);
    return kept;
}

QStringList BanScriptFilterState::symbolDropdownItems() const {
    // Names are counted before any label is made, because a later symbol decides whether an
    // earlier one needs its id. Two symbols shown as "GOLD" with ids 7 and 9 become "GOLD (7)" and
    // "GOLD (9)"; a lone "TIN" stays as it is.
    QHash<QString, int> counts;
    QStringList names;
    names.reserve(symbols.size());
    for (const SymbolSetting& s : symbols) {
        names.append(SymbolSettingReader::displaySymbol(s));
        ++counts[names.back()];
    }
    QStringList labels;
    labels.reserve(symbols.size());
    for (qsizetype i = 0; i < symbols.size(); ++i)
        labels.append(counts.value(names[i]) > 1
                          ? names[i] + QStringLiteral(" (") + QString::number(symbols[i].symbolId) + QLatin1Char(')')
                          : names[i]);
    return labels;
}

std::optional<SymbolSetting> BanScriptFilterState::resolvedSymbol(const std::optional<QString>& label) const {
    if (!label)
        return std::nullopt;
    // Labels and symbols share one index, so a change to the label order must be made on both
    // sides. A plain label stops resolving once a second symbol takes the same name.
    const qsizetype at = symbolDropdownItems().indexOf(*label);
    if (at < 0 || at >= symbols.size())
        return std::nullopt;
    return symbols[at];
}

} // namespace brakenvale::symbol_settings
