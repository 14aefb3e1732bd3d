#pragma once

#include "features/market_watch/domain/market_watch_types.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_column_description.h"
#include "features/market_watch/presentation/market_watch_state.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

// The quote table's display order: the state holder's order, or the rows sorted by one column.
// A sorted order is kept while only prices change (a row never moves on a tick); it is made
// again when the sort changes, when rows come or go, or when catalogue titles change under a
// symbol sort. The caches compare lists by identity (Qt's shared data), as the state holder
// replaces a list whenever its content changes.
class QuoteTableOrder {
public:
    // Net quantity of the client's position in a row, none without one.
    using NetQtyLookup = std::function<std::optional<double>(const MarketItem&)>;

    void setSort(std::optional<QString> columnId, bool ascending);
    const std::optional<QString>& sortColumnId() const { return m_sortColumnId; }
    bool sortAscending() const { return m_sortAscending; }
    // Drops the last order (a header click or a new sort in the state).
    void dropCaches();
    // A new row list: the cached order goes; the id order stays only while it names exactly
    // the new rows.
    void rowsReplaced(const QList<MarketItem>& rows);
    void setNetQtyLookup(NetQtyLookup lookup) { m_netQty = std::move(lookup); }

    // The catalogue titles of the selected exchange, by "exchange::symbol" and by symbol, lower case.
    void rebuildSymbolTitles(const QList<SymbolSetting>& catalogue);
    QString displaySymbol(const MarketItem& row) const;

    // The rows of `state.filteredItems` in display order.
    const QList<MarketItem>& sortedItems(const MarketWatchData& state);
    QuoteSortValue columnValue(const MarketItem& row, const QString& columnId, const MarketWatchData& state) const;
    // What the columns' sort values read besides the row: this order's titles and positions, the
    // state's quotes.
    QuoteSortInputs sortInputs(const MarketWatchData& state) const;

    static bool sameItemIds(const QStringList& order, const QList<MarketItem>& rows);
    static QList<MarketItem> itemsInIdOrder(const QList<MarketItem>& rows, const QStringList& order);

private:
    QList<MarketItem> fullSort(const MarketWatchData& state) const;

    std::optional<QString> m_sortColumnId;
    bool m_sortAscending = true;
    std::shared_ptr<const QHash<QString, QString>> m_symbolTitles = std::make_shared<QHash<QString, QString>>();
    NetQtyLookup m_netQty;

    std::optional<QList<MarketItem>> m_sortedCache;
    QList<MarketItem> m_sortedSource;
    std::optional<QString> m_sortedColumnId;
    bool m_sortedAscending = true;
    std::shared_ptr<const QHash<QString, QString>> m_sortedTitles;
    std::optional<QStringList> m_sortedIdOrder;
};

} // namespace brakenvale
