#include "features/market_watch/presentation/desktop/quote_table/quote_table_order.h"

#include <QSet>

#include <algorithm>

namespace brakenvale {

namespace {

struct QuoteSortEntry {
    QuoteSortValue value;
    const MarketItem* item;
    qint64 index;
};

int compareQuoteValues(const QuoteSortValue& a, const QuoteSortValue& b) {
    if (const auto* x = std::get_if<double>(&a)) {
        const double y = std::get<double>(b);
        return *x < y ? -1 : (*x > y ? 1 : 0);
    }
    return std::get<QString>(a).compare(std::get<QString>(b));
}

} // namespace

void QuoteTableOrder::setSort(std::optional<QString> columnId, bool ascending) {
    m_sortColumnId = std::move(columnId);
    m_sortAscending = ascending;
    dropCaches();
}

void QuoteTableOrder::dropCaches() {
    m_sortedCache.reset();
    m_sortedIdOrder.reset();
}

void QuoteTableOrder::rowsReplaced(const QList<MarketItem>& rows) {
    m_sortedCache.reset();
    if (m_sortedIdOrder && !m_sortedIdOrder->isEmpty() && !sameItemIds(*m_sortedIdOrder, rows))
        m_sortedIdOrder.reset();
}

void QuoteTableOrder::rebuildSymbolTitles(const QList<SymbolSetting>& catalogue) {
    auto titles = std::make_shared<QHash<QString, QString>>();
    for (const auto& record : catalogue) {
        const QString symbolKey = record.symbol.trimmed().toLower();
        if (symbolKey.isEmpty())
            continue;
        const QString exchange = record.exchangeName.trimmed().toLower();
        const QString key = exchange.isEmpty() ? symbolKey : exchange + QStringLiteral("::") + symbolKey;
        const QString title = record.title.trimmed();
        if (!title.isEmpty())
            titles->insert(key, title);
    }
    m_symbolTitles = std::move(titles);
}

QString QuoteTableOrder::displaySymbol(const MarketItem& row) const {
    const QString title = row.title.trimmed();
    if (!title.isEmpty())
        return title;
    const QString symbol = row.symbol.trimmed().toLower();
    const QString exchange = row.exchange.trimmed().toLower();
    const QString key = exchange.isEmpty() ? symbol : exchange + QStringLiteral("::") + symbol;
    if (const auto it = m_symbolTitles->constFind(key); it != m_symbolTitles->constEnd())
        return *it;
    if (const auto it = m_symbolTitles->constFind(symbol); it != m_symbolTitles->constEnd())
        return *it;
    return row.symbol;
}

bool QuoteTableOrder::sameItemIds(const QStringList& order, const QList<MarketItem>& rows) {
    if (order.size() != rows.size())
        return false;
    const QSet<QString> ids(order.begin(), order.end());
    if (ids.size() != order.size())
        return false;
    return std::all_of(rows.begin(), rows.end(), [&](const MarketItem& r) { return ids.contains(r.id); });
}

QList<MarketItem> QuoteTableOrder::itemsInIdOrder(const QList<MarketItem>& rows, const QStringList& order) {
    QHash<QString, int> byId;
    byId.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        byId.insert(rows[i].id, byId.value(rows[i].id, i)); // the first row of an id wins
    QList<MarketItem> out;
    out.reserve(rows.size());
    QSet<QString> taken;
    for (const QString& id : order) {
        const auto it = byId.constFind(id);
        if (it == byId.constEnd() || taken.contains(id))
            continue;
        taken.insert(id);
        out.push_back(rows[*it]);
    }
    if (out.size() < rows.size()) {
        for (const auto& r : rows) {
            if (!taken.contains(r.id)) {
                taken.insert(r.id);
                out.push_back(r);
            }
        }
    }
    return out;
}

QuoteSortInputs QuoteTableOrder::sortInputs(const MarketWatchData& state) const {
    return {.displaySymbol = [this](const MarketItem& row) { return displaySymbol(row); },
            .netQty = m_netQty,
            .quotes = &state.liveQuotesBySymbol};
}

QuoteSortValue QuoteTableOrder::columnValue(const MarketItem& row, const QString& id,
                                            const MarketWatchData& state) const {
    const QuoteColumnDescription* d = findQuoteColumn(id);
    return d ? d->sortValue(row, sortInputs(state)) : QuoteSortValue{};
}

QList<MarketItem> QuoteTableOrder::fullSort(const MarketWatchData& state) const {
    const auto& rows = state.filteredItems;
    std::vector<QuoteSortEntry> entries;
    entries.reserve(std::size_t(rows.size()));
    const QuoteColumnDescription* column = findQuoteColumn(*m_sortColumnId);
    const QuoteSortInputs inputs = sortInputs(state);
    for (qsizetype i = 0; i < rows.size(); ++i)
        entries.push_back({column ? column->sortValue(rows[i], inputs) : QuoteSortValue{}, &rows[i], qint64(i)});
    const bool asc = m_sortAscending;
    std::sort(entries.begin(), entries.end(), [asc](const QuoteSortEntry& a, const QuoteSortEntry& b) {
        const bool aNone = std::holds_alternative<std::monostate>(a.value);
        const bool bNone = std::holds_alternative<std::monostate>(b.value);
        if (aNone != bNone)
            return bNone; // rows without a value go last in both directions
        if (!aNone) {
            const int c = compareQuoteValues(a.value, b.value);
            if (c != 0)
                return asc ? c < 0 : c > 0;
        }
        return asc ? a.index < b.index : a.index > b.index;
    });
    QList<MarketItem> out;
    out.reserve(rows.size());
    for (const auto& e : entries)
        out.push_back(*e.item);
    return out;
}

const QList<MarketItem>& QuoteTableOrder::sortedItems(const MarketWatchData& state) {
    const auto& rows = state.filteredItems;
    if (!m_sortColumnId) {
        m_sortedIdOrder.reset();
        m_sortedCache = rows;
        m_sortedSource = rows;
        m_sortedColumnId.reset();
        m_sortedAscending = m_sortAscending;
        m_sortedTitles = m_symbolTitles;
        return *m_sortedCache;
    }
    if (m_sortedCache && m_sortedSource.isSharedWith(rows) && m_sortedColumnId == m_sortColumnId &&
        m_sortedAscending == m_sortAscending && m_sortedTitles == m_symbolTitles)
        return *m_sortedCache;
    // A sort by the symbol reads the catalogue titles.
    const QuoteColumnDescription* column = findQuoteColumn(*m_sortColumnId);
    const bool titlesHold = !column || column->kind != QuoteCellKind::symbol || m_sortedTitles == m_symbolTitles;
    if (m_sortedIdOrder && m_sortedColumnId == m_sortColumnId && m_sortedAscending == m_sortAscending && titlesHold &&
        sameItemIds(*m_sortedIdOrder, rows)) {
        m_sortedCache = itemsInIdOrder(rows, *m_sortedIdOrder);
        m_sortedSource = rows;
        return *m_sortedCache;
    }
    m_sortedCache = fullSort(state);
    m_sortedSource = rows;
    m_sortedColumnId = m_sortColumnId;
    m_sortedAscending = m_sortAscending;
    m_sortedTitles = m_symbolTitles;
    QStringList ids;
    ids.reserve(m_sortedCache->size());
    for (const auto& r : *m_sortedCache)
        ids.push_back(r.id);
    m_sortedIdOrder = ids;
    return *m_sortedCache;
}

} // namespace brakenvale
