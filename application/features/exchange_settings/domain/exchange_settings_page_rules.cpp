/*
 * Works out row order, unsaved edits, choice lists and paging for the exchange settings from plain
 * values, without requests. The id order that orderAfterDrag returns can be given to
 * sequenceChangesForOrder, which finds the numbers to save, and to rebuiltDisplayOrder, which
 * keeps it while the set of rows stays the same. PendingExchangeSettingChanges holds the only
 * state, gathering edits until items groups them for one tab.
 */
#include "features/exchange_settings/domain/exchange_settings_page_rules.h"

#include <QSet>

#include <algorithm>

namespace brakenvale::exchange_settings {

// Returns the new order, or nothing when the drag changes nothing or an index is out of range.
std::optional<QList<qint64>> orderAfterDrag(const QList<qint64>& order, int oldIndex, int newIndex) {
    // The target counts positions before the row is taken out, so moving down shifts it by one: in
    // 7, 8, 9, dragging index 0 to 2 becomes a move to 1 and gives 8, 7, 9.
    if (oldIndex < newIndex)
        --newIndex;
    if (oldIndex == newIndex || order.isEmpty() || oldIndex < 0 || oldIndex >= order.size() || newIndex < 0 ||
        newIndex >= order.size())
        return std::nullopt;
    QList<qint64> moved = order;
    moved.move(oldIndex, newIndex);
    return moved;
}

// Positions start at 1, and just the rows whose number differs are returned. For the order 8, 7, 9
// with stored numbers 7:1, 8:2, 9:3 the result is 8:1 and 7:2. An id without a stored number is
// skipped but still takes up a position.
QList<QPair<qint64, int>> sequenceChangesForOrder(const QList<qint64>& order, const QHash<qint64, int>& sequences) {
    QList<QPair<qint64, int>> changes;
    for (qsizetype i = 0; i < order.size(); ++i) {
        const auto found = sequences.constFind(order.at(i));
        const int position = int(i + 1);
        if (found != sequences.constEnd() && *found != position)
            changes.append(qMakePair(order.at(i), position));
    }
    return changes;
}

QList<qint64> rebuiltDisplayOrder(const QList<qint64>& order, const QList<SequencedRow>& rows) {
    if (rows.isEmpty())
        return {};
    QSet<qint64> ids;
    for (const SequencedRow& row : rows)
        ids.insert(row.id);
    // Equal size plus membership means the same set as long as ids do not repeat.
    const bool same = order.size() == rows.size() &&
                      std::all_of(order.begin(), order.end(), [&ids](qint64 id) { return ids.contains(id); });
    // Keeping the current order here preserves a drag whose new numbers the rows do not show yet.
    if (same)
        return order;
    QList<SequencedRow> sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(), [](const SequencedRow& a, const SequencedRow& b) {
        if (a.sequence != b.sequence)
            return a.sequence < b.sequence;
        return a.name < b.name;
    });
    QList<qint64> out;
    for (const SequencedRow& row : sorted)
        out.append(row.id);
    return out;
}

// One entry is kept per tab, exchange and key. A repeated edit overwrites the value in place, so
// the last one wins and the entry keeps its position.
void PendingExchangeSettingChanges::change(ExchangeSettingsBatchTab tab, qint64 exchangeId, const QString& key,
                                           const QJsonValue& value) {
    for (Change& existing : m_changes) {
        if (existing.tab == tab && existing.exchangeId == exchangeId && existing.key == key) {
            existing.value = value;
            return;
        }
    }
    m_changes.append(Change{tab, exchangeId, key, value});
}

// Merges the tab's edits into one object per exchange, in the order the exchanges were first
// edited: two keys changed on exchange 5 give a single item with exchange_id 5 and both keys.
QList<QJsonObject> PendingExchangeSettingChanges::items(ExchangeSettingsBatchTab activeTab) const {
    QList<QJsonObject> out;
    QList<qint64> exchanges;
    for (const Change& c : m_changes) {
        if (c.tab != activeTab)
            continue;
        qsizetype at = exchanges.indexOf(c.exchangeId);
        if (at < 0) {
            exchanges.append(c.exchangeId);
            out.append(QJsonObject{{QStringLiteral("exchange_id"), c.exchangeId}});
            at = out.size() - 1;
        }
        // The two lists grow together, so an index into one fits the other.
        out[at].insert(c.key, c.value);
    }
    return out;
}

// The fixed segments stay in front in their given order, with the sorted extra names behind. The
// comparison is case-sensitive, so "nse" would be added beside "NSE".
QStringList adminSymbolSegmentOptions(const QStringList& exchangeNames) {
    QStringList options{QStringLiteral("NSE"),       QStringLiteral("MCX"),     QStringLiteral("CE/PE"),
                        QStringLiteral("OTHERS"),    QStringLiteral("COMEX"),   QStringLiteral("CRYPTO"),
                        QStringLiteral("GIFTNIFTY"), QStringLiteral("USSTOCK"), QStringLiteral("FOREX")};
    QStringList more;
    for (const QString& name : exchangeNames) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty() && !options.contains(trimmed) && !more.contains(trimmed))
            more.append(trimmed);
    }
    std::sort(more.begin(), more.end());
    return options + more;
}

// Adds the id only to names that occur more than once, so two exchanges called "NSE" with ids 3
// and 8 read "NSE (3)" and "NSE (8)".
QList<QPair<qint64, QString>> exchangeChoiceLabels(const QList<QPair<qint64, QString>>& exchanges) {
    QHash<QString, int> counts;
    for (const auto& exchange : exchanges)
        ++counts[exchange.second];
    QList<QPair<qint64, QString>> labels;
    for (const auto& [id, name] : exchanges)
        labels.append({id, counts.value(name) > 1 ? name + QStringLiteral(" (") + QString::number(id) + u')' : name});
    return labels;
}

// The server's own answer wins, then the total, then a guess from the rows received.
bool pagedListHasNext(std::optional<bool> replyHasNext, std::optional<int> total, int page, int pageSize,
                      int received) {
    if (replyHasNext)
        return *replyHasNext;
    // A full page suggests more rows, so when the last page is exactly full one further, empty
    // page is offered.
    if (!total)
        return received >= pageSize;
    // Pages count from 1: with 45 rows and 20 per page, page 2 has a next one (40 < 45) and page 3
    // does not. The product is taken in 64 bits so that it cannot overflow an int.
    return qint64(page) * pageSize < *total;
}

} // namespace brakenvale::exchange_settings
