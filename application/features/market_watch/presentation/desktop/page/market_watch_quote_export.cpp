#include "features/market_watch/presentation/desktop/page/market_watch_quote_export.h"

#include "features/market_watch/presentation/desktop/quote_table/quote_table_rows.h"

#include <QHash>

namespace brakenvale {

ExportTable marketWatchQuoteExportTable(const MarketWatchLoaded& loaded, const QStringList& displayOrderIds,
                                        const QList<ColumnItem>& arrangement, bool isClient) {
    ExportTable table;
    table.title = QStringLiteral("Market Watch");
    QStringList ids;
    const QList<ColumnItem> columns = TableColumnHelper::resolveVisibleColumns(
        arrangement.isEmpty() ? TableColumnHelper::defaultColumns() : arrangement, isClient);
    for (const ColumnItem& column : columns) {
        if (!column.isVisible || column.id == TableColumnHelper::kNetQtyId)
            continue;
        ids.append(column.id);
        table.columns.append({TableColumnHelper::getLabel(column.id), TableColumnHelper::isNumeric(column.id)});
    }
    QList<const MarketItem*> rows;
    if (displayOrderIds.isEmpty()) {
        for (const MarketItem& row : loaded.filteredItems)
            rows.append(&row);
    } else {
        QHash<QString, const MarketItem*> byId;
        for (const MarketItem& row : loaded.filteredItems)
            byId.insert(row.id, &row);
        for (const QString& id : displayOrderIds)
            if (const MarketItem* row = byId.value(id))
                rows.append(row);
    }
    table.rows.reserve(rows.size());
    for (const MarketItem* row : rows) {
        const QuoteRow live = quoteInstrumentRow(*row, loaded.liveQuotesBySymbol);
        QStringList texts;
        texts.reserve(ids.size());
        for (const QString& id : ids)
            texts.append(quoteCellText(live, id));
        table.rows.append(std::move(texts));
    }
    return table;
}

} // namespace brakenvale
