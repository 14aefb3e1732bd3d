/*
 * Helpers shared by the bloc's handlers: they set the message pair in the state, turn ids and
 * exchange names into usable values, and order, merge and filter default-symbol rows.
 * exchangeValidationError emits by itself; the others work only on what they are passed, so the
 * two message setters can run inside a handler's own exchangeApply change. Setting either the
 * success or the error message clears the other, so the two are not shown together.
 */
#include "features/exchange_settings/presentation/exchange_settings_bloc_support.h"

#include <QHash>

#include <algorithm>

namespace brakenvale::exchange_settings::bloc_support {

void exchangeValidationError(const ExchangeEmit& emit, const QString& text) {
    exchangeApply(emit, [&text](ExchangeState& s) {
        s.errorMessage = text;
        s.successMessage.reset();
    });
}

void exchangeSucceededWith(ExchangeState& s, const QString& text) {
    s.successMessage = text;
    s.errorMessage.reset();
}

void exchangeFailedWith(ExchangeState& s, const QString& text) {
    s.errorMessage = text;
    s.successMessage.reset();
}

// Order and duplicates are kept: 3, 0, -1, 3 gives 3, 3.
QList<qint64> exchangePositiveIds(const QList<qint64>& ids) {
    QList<qint64> out;
    for (qint64 id : ids)
        if (id > 0)
            out.append(id);
    return out;
}

bool exchangeIsAll(const QString& name) {
    return name.trimmed().toUpper() == u"ALL";
}

// A blank name gives no id, and the first record that matches without regard to case wins.
std::optional<qint64> exchangeIdForName(const QList<ExchangeSettingApiRecord>& records, const QString& name) {
    const QString wanted = name.trimmed().toLower();
    if (wanted.isEmpty())
        return std::nullopt;
    for (const ExchangeSettingApiRecord& record : records)
        if (record.name.toLower() == wanted)
            return record.id;
    return std::nullopt;
}

void exchangeSortSymbols(QList<DefaultSymbol>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const DefaultSymbol& a, const DefaultSymbol& b) {
        if (a.sequence != b.sequence)
            return a.sequence < b.sequence;
        return a.symbol < b.symbol;
    });
}

// The result has exactly the rows of `current`, in their order: a returned row with an unknown id
// is dropped, and nothing is re-sorted after a sequence changes. If an id is returned twice, the
// later row counts.
QList<DefaultSymbol> exchangeMergeWatchlist(const QList<DefaultSymbol>& current, const QList<DefaultSymbol>& returned) {
    QHash<qint64, DefaultSymbol> byId;
    for (const DefaultSymbol& row : returned)
        byId.insert(row.symbolId, row);
    QList<DefaultSymbol> out = current;
    for (DefaultSymbol& row : out) {
        const auto found = byId.constFind(row.symbolId);
        if (found == byId.constEnd())
            continue;
        if (!found->symbol.isEmpty())
            row.symbol = found->symbol;
        if (!found->exchange.isEmpty())
            row.exchange = found->exchange;
        // A bool has no blank value to test for, so this is copied whenever the row was returned.
        row.showInWatchlist = found->showInWatchlist;
        // Sequences count from 1 here; a returned 0 leaves the row's present place alone.
        if (found->sequence >= 1)
            row.sequence = found->sequence;
        if (!found->updatedOn.isEmpty())
            row.updatedOn = found->updatedOn;
        if (!found->updatedBy.isEmpty())
            row.updatedBy = found->updatedBy;
    }
    return out;
}

QList<DefaultSymbol> exchangeWatchlistFiltered(const ExchangeState& s, QList<DefaultSymbol> rows) {
    if (s.defaultSymbolsShowInWatchlistFilter.value_or(false))
        rows.removeIf([](const DefaultSymbol& row) { return !row.showInWatchlist; });
    return rows;
}

QList<DefaultSymbolBulkUpdateItem> exchangeBulkItems(const QList<DefaultSymbolSequenceUpdateItem>& items) {
    QList<DefaultSymbolBulkUpdateItem> out;
    for (const DefaultSymbolSequenceUpdateItem& item : items)
        out.append(DefaultSymbolBulkUpdateItem{item.symbolId, item.showInWatchlist, item.sequence});
    return out;
}

QString exchangeTrimmedOr(const QString& text, const QString& fallback) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

QString exchangePartialText(const char* pattern, qsizetype done, qsizetype total, const QString& error) {
    // The error goes in last, so a "%1" inside its text is not taken for a marker and replaced.
    return QString::fromLatin1(pattern).arg(done).arg(total).arg(error);
}

} // namespace brakenvale::exchange_settings::bloc_support
