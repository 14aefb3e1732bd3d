/*
 * Provides the columns and the cell texts of the net position export. The column ids link the two
 * halves: netPositionExportColumns hands out columns, and netPositionExportCell picks the figure
 * to write by comparing the id, so an id added to one needs a branch in the other. Live figures
 * are computed from the quote book the caller passes in, and passing the same book for every row
 * prices the whole export at one moment.
 */
#include "features/positions/presentation/net_position_export.h"
#include "core/utils/decimal_amount.h"

#include <QLocale>

namespace brakenvale {
namespace {

// Whole numbers get ".0" added: 10 becomes "10.0", while 2.5 stays as it is. The tests for 'e',
// 'n' and 'i' leave exponent forms such as "1e+20", and "nan" and "inf", untouched, as a suffix
// would spoil them.
QString netPositionQuantityText(double value) {
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QList<ViewTableColumn> netPositionExportColumns(bool isClient) {
    QList<ViewTableColumn> columns{
        ViewTableColumn{.id = "exchange", .label = "EXCH", .width = 70},
        ViewTableColumn{.id = "symbol", .label = "SYMBOL", .width = 120},
        ViewTableColumn{.id = "buyQty", .label = "BUY QTY", .width = 90, .numeric = true},
        ViewTableColumn{.id = "sellQty", .label = "SELL QTY", .width = 90, .numeric = true},
        ViewTableColumn{.id = "netQty", .label = "NET QTY", .width = 90, .numeric = true},
        ViewTableColumn{.id = "lots", .label = "NET LOT", .width = 80, .numeric = true},
        ViewTableColumn{
            .id = "netAvgPrice", .label = isClient ? "NET AVG.PRICE" : "NET AVG PRICE", .width = 100, .numeric = true},
        ViewTableColumn{.id = "cmp", .label = "CMP", .width = 130, .numeric = true},
        ViewTableColumn{.id = "m2mAmount", .label = isClient ? "M2M" : "M2M AMT", .width = 100, .numeric = true}};
    // Nine columns are common to both layouts; only the tail and two headings differ.
    if (isClient) {
        columns << ViewTableColumn{.id = "days", .label = "DAY", .width = 50, .numeric = true};
    } else {
        columns << ViewTableColumn{.id = "ourPercentage", .label = "OUR %", .width = 80, .numeric = true}
                << ViewTableColumn{.id = "userCount", .label = "USER", .width = 70, .numeric = true};
    }
    return columns;
}

QString netPositionExportCell(const NetPosition& row, const ViewTableColumn& column, const PositionQuoteBook& quotes) {
    const QString& id = column.id;
    if (id == u"userName")
        return row.userName;
    if (id == u"exchange")
        return row.exchange;
    if (id == u"symbol")
        return row.displaySymbol();
    if (id == u"buyQty")
        return netPositionQuantityText(row.buyQty);
    if (id == u"sellQty")
        return netPositionQuantityText(row.sellQty);
    if (id == u"netQty")
        return netPositionQuantityText(row.netQty);
    if (id == u"lots")
        return netPositionQuantityText(row.lots);
    if (id == u"netAvgPrice")
        return realToFixed(row.netAvgPrice);
    // Both figures need the row's quote, so it is looked up once for the pair. Where no mark price
    // can be had, cmp falls back to the stored price and is written as a number even when that is
    // 0.
    if (id == u"cmp" || id == u"m2mAmount") {
        const std::optional<PositionQuote> quote = NetPositionLivePnl::quoteFor(quotes, row);
        const double value = id == u"cmp" ? NetPositionLivePnl::markPrice(row, quote, quotes, false).value_or(row.cmp)
                                          : NetPositionLivePnl::liveM2m(row, quote, quotes, false);
        return realToFixed(value);
    }
    if (id == u"ourPercentage") // the house's share as the table shows it
        return realToFixed(NetPositionLivePnl::displayOurShare(row, quotes, false));
    // Counts are integers and are written without the ".0" of the quantities.
    if (id == u"userCount")
        return QString::number(row.userCount);
    if (id == u"days")
        return QString::number(row.days);
    // Reached by any id without a branch above, so an unknown column exports "-" in each row.
    return QStringLiteral("-");
}

} // namespace brakenvale
