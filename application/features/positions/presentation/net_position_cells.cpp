/*
 * Builds what the net positions table shows: the column set for a role, the content of one cell,
 * and the value a column sorts by. The three are tied together by column id strings, so an id
 * given to a column needs a branch in the cell function to show anything and one in the sort
 * function to sort by its own value. Nothing is kept between calls: live prices, profit and share
 * are worked out from the row and the quote book passed in, so fresh quotes show only when cells
 * are built again. Clicks go back to the caller through the two callbacks.
 */
#include "features/positions/presentation/net_position_cells.h"

#include "features/positions/presentation/open_position_dialog.h"

namespace brakenvale {

// The order of the list is the order given to the table. "orderAction" and "days" are in the
// client set alone, "ourPercentage" and "userCount" in the other one alone.
QList<ViewTableColumn> netPositionColumns(bool isClient) {
    if (isClient)
        return {ViewTableColumn{.id = "orderAction", .label = "", .width = 62},
                ViewTableColumn{.id = "exchange", .label = "EXCH", .width = 70},
                ViewTableColumn{.id = "symbol", .label = "SYMBOL", .width = 140},
                ViewTableColumn{.id = "buyQty", .label = "BUY QTY", .width = 110, .numeric = true},
                ViewTableColumn{.id = "sellQty", .label = "SELL QTY", .width = 110, .numeric = true},
                ViewTableColumn{.id = "netQty", .label = "NET QTY", .width = 110, .numeric = true},
                ViewTableColumn{.id = "lots", .label = "NET LOT", .width = 90, .numeric = true},
                ViewTableColumn{.id = "netAvgPrice", .label = "NET AVG.PRICE", .width = 130, .numeric = true},
                ViewTableColumn{.id = "cmp", .label = "CMP", .width = 130, .numeric = true},
                ViewTableColumn{.id = "m2mAmount", .label = "M2M", .width = 110, .numeric = true},
                ViewTableColumn{.id = "days", .label = "DAY", .width = 50, .numeric = true}};
    return {ViewTableColumn{.id = "exchange", .label = "EXCH", .width = 110},
            ViewTableColumn{.id = "symbol", .label = "SYMBOL", .width = 160},
            ViewTableColumn{.id = "buyQty", .label = "BUY QTY", .width = 130, .numeric = true},
            ViewTableColumn{.id = "sellQty", .label = "SELL QTY", .width = 130, .numeric = true},
            ViewTableColumn{.id = "netQty", .label = "NET QTY", .width = 130, .numeric = true},
            ViewTableColumn{.id = "lots", .label = "NET LOT", .width = 110, .numeric = true},
            ViewTableColumn{.id = "netAvgPrice", .label = "NET AVG PRICE", .width = 220, .numeric = true},
            ViewTableColumn{.id = "cmp", .label = "CMP", .width = 130, .numeric = true},
            ViewTableColumn{.id = "m2mAmount", .label = "M2M AMT", .width = 150, .numeric = true},
            ViewTableColumn{.id = "ourPercentage", .label = "OUR %", .width = 150, .numeric = true},
            ViewTableColumn{.id = "userCount", .label = "USER", .width = 90, .numeric = true}};
}

// The cell's number is the tone, not the value, so colouring by sign follows the tone while the
// text shows the value. A sell quantity of 50 with tone -1 reads as 50 in the negative colour.
CellContent netPositionTonedCell(double value, double tone, std::optional<int> decimals) {
    CellContent c = CellContent::numberCell(tone);
    c.text = numberCellText(value, decimals);
    c.colorBySign = tone != 0;
    return c;
}

CellContent netPositionCell(const NetPosition& r, const QString& id, const PositionQuoteBook& book, bool isClient,
                            const std::function<void(const NetPosition&, bool isSell)>& order,
                            const std::function<void(const NetPosition&)>& drill) {
    if (id == u"orderAction") {
        const bool isLong = r.netQty > 0;
        CellContent c = CellContent::buySellCell(isLong ? QStringLiteral("Sell") : QStringLiteral("Buy"));
        // The tap runs after this call has returned, so it captures copies of the row and the
        // callback instead of the references. It acts on the row as it was when the cell was
        // built.
        const NetPosition row = r;
        std::function<void(const NetPosition&, bool)> open = order;
        c.onTapAt = [open, row, isLong](QPointF, QSizeF) {
            // Calling an empty std::function throws, so a tap without a callback does nothing.
            if (open)
                open(row, isLong);
        };
        return c;
    }
    if (id == u"exchange")
        return CellContent::textCell(r.exchange);
    if (id == u"symbol")
        return CellContent::textCell(r.displaySymbol());
    if (id == u"buyQty")
        return netPositionTonedCell(r.buyQty, r.buyQty > 0 ? 1 : 0);
    if (id == u"sellQty")
        return netPositionTonedCell(r.sellQty, r.sellQty > 0 ? -1 : 0);
    if (id == u"netQty") {
        if (!isClient && netPositionDrillable(r)) {
            const NetPosition row = r;
            std::function<void(const NetPosition&)> open = drill;
            return CellContent::linkCell(numberCellText(r.netQty, std::nullopt), [open, row] {
                if (open)
                    open(row);
            });
        }
        return netPositionTonedCell(r.netQty, r.netQty > 0 ? 1 : -1);
    }
    // The tone comes from the net quantity, not from the lots, and a flat row stays neutral.
    if (id == u"lots")
        return netPositionTonedCell(r.lots, r.netQty > 0 ? 1 : r.netQty < 0 ? -1 : 0);
    if (id == u"netAvgPrice")
        return netPositionTonedCell(r.netAvgPrice, r.netAvgPrice < 0 ? -1 : 0, priceCellDecimals(r.netAvgPrice));
    if (id == u"cmp" || id == u"m2mAmount") {
        const std::optional<PositionQuote> quote = NetPositionLivePnl::quoteFor(book, r);
        if (id == u"m2mAmount") {
            const double m2m = NetPositionLivePnl::liveM2m(r, quote, book, false);
            return netPositionTonedCell(m2m, m2m >= 0 ? 1 : -1, 2);
        }
        const double price = NetPositionLivePnl::markPrice(r, quote, book, false).value_or(r.cmp);
        // The dash needs both the mark and the row's own price to be not above zero; written as a
        // negation, the test also catches NaN. A mark of 101.5 with a row price of 0 still shows
        // the mark.
        if (!(price > 0) && !(r.cmp > 0))
            return CellContent::textCell(QStringLiteral("-"));
        CellContent c = CellContent::numberCell(price);
        c.text = formatIndianAmount(price);
        return c;
    }
    if (id == u"ourPercentage") {
        const double share = NetPositionLivePnl::displayOurShare(r, book, false);
        return netPositionTonedCell(share, share >= 0 ? 1 : -1, 2);
    }
    if (id == u"userCount")
        return netPositionTonedCell(double(r.userCount), 0, 0);
    if (id == u"days")
        return netPositionTonedCell(double(r.days), 0, 0);
    return CellContent::textCell(QString());
}

// Keys are raw numbers, without the cell's rounding or tone: a sell quantity sorts as the positive
// number it is.
SortValue netPositionSortValue(const NetPosition& r, const QString& id, const PositionQuoteBook& book) {
    if (id == u"exchange")
        return SortValue(r.exchange);
    if (id == u"buyQty")
        return SortValue(r.buyQty);
    if (id == u"sellQty")
        return SortValue(r.sellQty);
    // Sorting the action column by net quantity keeps the Sell rows, all above zero, together and
    // apart from the Buy rows.
    if (id == u"netQty" || id == u"orderAction")
        return SortValue(r.netQty);
    if (id == u"lots")
        return SortValue(r.lots);
    if (id == u"netAvgPrice")
        return SortValue(r.netAvgPrice);
    if (id == u"cmp" || id == u"m2mAmount") {
        const std::optional<PositionQuote> quote = NetPositionLivePnl::quoteFor(book, r);
        // The same live calculations as in the cell, so order and display agree for the same quote
        // book. A row showing a dash still sorts by its number.
        return SortValue(id == u"cmp" ? NetPositionLivePnl::markPrice(r, quote, book, false).value_or(r.cmp)
                                      : NetPositionLivePnl::liveM2m(r, quote, book, false));
    }
    if (id == u"ourPercentage")
        return SortValue(NetPositionLivePnl::displayOurShare(r, book, false));
    if (id == u"userCount")
        return SortValue(double(r.userCount));
    if (id == u"days")
        return SortValue(double(r.days));
    // The symbol column ends here, as does an id not matched above.
    return SortValue(r.displaySymbol());
}

} // namespace brakenvale
