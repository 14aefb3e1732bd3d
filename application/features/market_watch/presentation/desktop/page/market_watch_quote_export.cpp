/*
 * Builds the export table from the same column descriptions that the quote table uses: it resolves
 * the visible columns, puts the rows in order, joins each with its live quote and lets the
 * descriptions write the cells.
 */
#include "features/market_watch/presentation/desktop/page/market_watch_quote_export.h"

#include "features/market_watch/presentation/desktop/quote_table/quote_column_description.h"

#include <QHash>

namespace brakenvale {

ExportTable marketWatchQuoteExportTable(const MarketWatchData& loaded, const QStringList& displayOrderIds,
                                        const QList<ColumnItem>& arrangement, bool isClient) {
    const QList<ColumnItem> layout = TableColumnHelper::resolveVisibleColumns(
        arrangement.isEmpty() ? TableColumnHelper::defaultColumns() : arrangement, isClient);
    static const auto look = std::make_shared<const QuoteTableLook>(); // an export paints nothing
    const TableColumnDescriptions<QuoteRow> columns = quoteTableColumns(layout, look);
    QList<const MarketItem*> items;
    if (displayOrderIds.isEmpty()) {
        for (const MarketItem& row : loaded.filteredItems)
            items.append(&row);
    } else {
        // The map holds pointers into the loaded rows, valid because loaded stays unchanged during
        // this call. The ids set the order: with rows A, B, C and ids C, X, A the result is C, A,
        // since the unknown X is skipped and B isn't listed.
        QHash<QString, const MarketItem*> byId;
        for (const MarketItem& row : loaded.filteredItems)
            byId.insert(row.id, &row);
        for (const QString& id : displayOrderIds)
            if (const MarketItem* row = byId.value(id))
                items.append(row);
    }
    std::vector<QuoteRow> rows;
    rows.reserve(std::size_t(items.size()));
    for (const MarketItem* row : items)
        rows.push_back(quoteInstrumentRow(*row, loaded.liveQuotesBySymbol));
    return columns.exportTable(rows, QStringLiteral("Market Watch"));
}

} // namespace brakenvale
