#include "features/market_watch/presentation/desktop/page/market_watch_quote_export.h"
#include "core/utils/decimal_amount.h"

#include "features/market_watch/presentation/desktop/page/market_watch_rebuild_guards.h"

#include <QHash>

namespace brakenvale {

namespace {

QString price(double v) {
    return v == 0 ? QStringLiteral("0.00") : realToFixed(v);
}

} // namespace

QString marketWatchQuoteCellText(const MarketItem& row, const QString& id) {
    if (id == u"exchange")
        return row.exchange;
    if (id == u"symbol")
        return row.title.trimmed().isEmpty() ? row.symbol : row.title.trimmed();
    if (id == u"buyQty")
        return QString::number(row.buyQty);
    if (id == u"sellQty")
        return QString::number(row.sellQty);
    if (id == u"tbq")
        return QString::number(row.tbq);
    if (id == u"tsq")
        return QString::number(row.tsq);
    if (id == u"buyPrice")
        return price(row.buyPrice);
    if (id == u"sellPrice")
        return price(row.sellPrice);
    if (id == u"netChange")
        return price(row.netChange);
    if (id == u"netChangePercent")
        return price(row.netChangePercent);
    if (id == u"high")
        return price(row.high);
    if (id == u"low")
        return price(row.low);
    if (id == u"open")
        return price(row.open);
    if (id == u"close")
        return price(row.close);
    if (id == u"ltp")
        return price(row.ltp);
    if (id == u"strikePrice")
        return price(row.strikePrice);
    if (id == u"lowerCkt")
        return price(row.lowerCkt);
    if (id == u"upperCkt")
        return price(row.upperCkt);
    if (id == u"expiry")
        return row.expiry ? row.expiry->toUTC().toString(QStringLiteral("dd MMM yyyy")) : QString();
    if (id == u"lut")
        return row.lut.isValid() ? row.lut.toUTC().toString(QStringLiteral("dd MMM yyyy HH:mm:ss")) : QString();
    return QString();
}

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
    const MarketWatchState state = loaded;
    table.rows.reserve(rows.size());
    for (const MarketItem* row : rows) {
        const MarketItem live =
            MarketWatchRebuildGuards::applySlice(*row, MarketWatchRebuildGuards::priceSlice(state, *row));
        QStringList texts;
        texts.reserve(ids.size());
        for (const QString& id : ids)
            texts.append(marketWatchQuoteCellText(live, id));
        table.rows.append(std::move(texts));
    }
    return table;
}

} // namespace brakenvale
