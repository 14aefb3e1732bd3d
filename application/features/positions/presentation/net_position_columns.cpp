/*
 * Builds the net position table's columns out of lambdas: each column pairs a heading with a
 * function that draws a row's cell and one that gives the row's sort key. The exported cell
 * helpers turn numbers into coloured or priced text, and netPositionColumns puts them together in
 * one of two column orders, chosen by the client flag. Live figures hold no price of their own:
 * they ask the quotes function for a book each time a cell or key is computed, and cell and key
 * use the same calculation, so the sort order follows what is shown. The lambdas hold copies of
 * the input's functions, so the columns can outlive the input.
 */
#include "features/positions/presentation/net_position_columns.h"

#include "core/widgets/desktop/table/staff_document_layout.h"
#include "features/positions/presentation/open_position_dialog.h"

namespace brakenvale {
namespace {

using NetPositionColumn = TableColumnDescription<NetPosition>;

// A figure of the row as it is: its cell and the value it sorts by.
NetPositionColumn netPositionFigure(ViewTableColumn column, std::function<CellContent(const NetPosition&)> cell,
                                    std::function<double(const NetPosition&)> value) {
    // `value` is captured by copy because the sort key is called long after this function has
    // returned.
    return {.column = std::move(column), .cell = std::move(cell), .sortKey = [value](const NetPosition& r) {
                return SortValue(value(r));
            }};
}

} // namespace

// The cell's number is the tone, not the value: the colour follows the sign of the tone while the
// text is written from `value`. A sold quantity of 25 with tone -1 therefore reads "25" in the
// negative colour. With tone 0, colouring by sign is switched off.
CellContent netPositionTonedCell(double value, double tone, std::optional<int> decimals) {
    CellContent c = CellContent::numberCell(tone);
    c.text = numberCellText(value, decimals);
    c.colorBySign = tone != 0;
    return c;
}

CellContent netPositionAverageCell(const NetPosition& row) {
    // Only the colour of this cell is kept; the number text it comes with is replaced by the price
    // text on the next line.
    CellContent c = netPositionTonedCell(row.netAvgPrice, row.netAvgPrice < 0 ? -1 : 0);
    c.text = priceCellText(row.netAvgPrice);
    return c;
}

CellContent netPositionCurrentPriceCell(const NetPosition& row, std::optional<double> marked) {
    const double price = marked.value_or(row.cmp);
    // Written as "not above 0" rather than "0 or below" so that a NaN price also counts as no
    // price.
    if (!(price > 0) && !(row.cmp > 0))
        return CellContent::textCell(QStringLiteral("-"));
    CellContent c = CellContent::numberCell(price);
    c.text = priceCellText(price);
    return c;
}

TableColumnDescriptions<NetPosition> netPositionColumns(const NetPositionColumnsInput& in) {
    const bool client = in.client;
    // Calling an empty std::function throws, so a missing quote source is replaced here by one
    // that returns an empty book. The live columns below can then call `quotes` without a check.
    const std::function<PositionQuoteBook()> quotes =
        in.quotes ? in.quotes : std::function<PositionQuoteBook()>([] { return PositionQuoteBook(); });
    // Copied out of `in`, which is a reference that may be gone when a link or button is used.
    const auto order = in.order;
    const auto drill = in.drill;
    const NetPositionColumn exchange{.column = tableColumn("exchange", "EXCH", client ? 70 : 110),
                                     .cell = [](const NetPosition& r) { return CellContent::textCell(r.exchange); },
                                     .sortKey = [](const NetPosition& r) { return SortValue(r.exchange); }};
    const NetPositionColumn symbol{
        .column = tableColumn("symbol", "SYMBOL", client ? 140 : 160),
        .cell = [](const NetPosition& r) { return CellContent::textCell(r.displaySymbol()); },
        .sortKey = [](const NetPosition& r) { return SortValue(r.displaySymbol()); }};
    const double qtyWidth = client ? 110 : 130;
    // A quantity of 0 gets tone 0 and stays neutral; only a real purchase is coloured.
    const NetPositionColumn buyQty = netPositionFigure(
        tableColumn("buyQty", "BUY QTY", qtyWidth, true),
        [](const NetPosition& r) { return netPositionTonedCell(r.buyQty, r.buyQty > 0 ? 1 : 0); },
        [](const NetPosition& r) { return r.buyQty; });
    const NetPositionColumn sellQty = netPositionFigure(
        tableColumn("sellQty", "SELL QTY", qtyWidth, true),
        [](const NetPosition& r) { return netPositionTonedCell(r.sellQty, r.sellQty > 0 ? -1 : 0); },
        [](const NetPosition& r) { return r.sellQty; });
    const NetPositionColumn netQty = netPositionFigure(
        tableColumn("netQty", "NET QTY", qtyWidth, true),
        [client, drill](const NetPosition& r) {
            // Only the staff layout turns the quantity into a link, and only for rows that
            // netPositionDrillable accepts. The sort key stays the plain quantity, so links and
            // plain numbers sort together.
            if (!client && netPositionDrillable(r)) {
                // The link keeps its own copy of the row, since `r` is only a reference for the
                // duration of this call and the click comes later.
                const NetPosition row = r;
                return CellContent::linkCell(numberCellText(r.netQty, std::nullopt), [drill, row] {
                    if (drill)
                        drill(row);
                });
            }
            return netPositionTonedCell(r.netQty, r.netQty > 0 ? 1 : -1);
        },
        [](const NetPosition& r) { return r.netQty; });
    const NetPositionColumn lots = netPositionFigure(
        tableColumn("lots", "NET LOT", client ? 90 : 110, true),
        [](const NetPosition& r) {
            // The colour comes from the sign of netQty, not from lots itself, so both columns
            // agree on the direction of an open row. A flat row, with netQty 0, is neutral.
            return netPositionTonedCell(r.lots, r.netQty > 0 ? 1 : r.netQty < 0 ? -1 : 0);
        },
        [](const NetPosition& r) { return r.lots; });
    const NetPositionColumn average = netPositionFigure(
        tableColumn("netAvgPrice", client ? "NET AVG.PRICE" : "NET AVG PRICE", client ? 130 : 220, true),
        [](const NetPosition& r) { return netPositionAverageCell(r); },
        [](const NetPosition& r) { return r.netAvgPrice; });
    // The live figures, priced from the quotes of now.
    const NetPositionColumn cmp{
        .column = tableColumn("cmp", "CMP", 130, true),
        .cell =
            [quotes](const NetPosition& r) {
                // The book is fetched once per call and used both to find the quote and to mark
                // the price, so the two steps work on the same quotes.
                const PositionQuoteBook book = quotes();
                return netPositionCurrentPriceCell(
                    r, NetPositionLivePnl::markPrice(r, NetPositionLivePnl::quoteFor(book, r), book, false));
            },
        .sortKey =
            [quotes](const NetPosition& r) {
                // Falls back to the stored cmp like the cell does. A row whose cell shows "-"
                // still sorts by its number.
                const PositionQuoteBook book = quotes();
                return SortValue(NetPositionLivePnl::markPrice(r, NetPositionLivePnl::quoteFor(book, r), book, false)
                                     .value_or(r.cmp));
            }};
    // Shared by the cell and the sort key of the M2M column; a change to the pricing here reaches
    // both.
    const auto m2mOf = [quotes](const NetPosition& r) {
        const PositionQuoteBook book = quotes();
        return NetPositionLivePnl::liveM2m(r, NetPositionLivePnl::quoteFor(book, r), book, false);
    };
    const NetPositionColumn m2m = netPositionFigure(
        tableColumn("m2mAmount", client ? "M2M" : "M2M AMT", client ? 110 : 150, true),
        [m2mOf](const NetPosition& r) {
            const double value = m2mOf(r);
            // An amount of exactly 0 counts as positive for the colour, and two decimals are
            // always asked for.
            return netPositionTonedCell(value, value >= 0 ? 1 : -1, 2);
        },
        m2mOf);
    if (client) {
        // The client's leading column has an empty heading and is marked as not exported, as it
        // holds a button rather than a figure. It sorts by netQty, so in ascending order short
        // rows come first, then flat ones, then long ones.
        NetPositionColumn action{.column = tableColumn("orderAction", "", 62),
                                 .cell =
                                     [order](const NetPosition& r) {
                                         // The button offers the opposite side of the position:
                                         // netQty 50 gives "Sell", -50 gives "Buy", and a flat row
                                         // also gives "Buy".
                                         const bool isLong = r.netQty > 0;
                                         CellContent c = CellContent::buySellCell(isLong ? QStringLiteral("Sell")
                                                                                         : QStringLiteral("Buy"));
                                         const NetPosition row = r;
                                         // The side is captured together with the row, so the
                                         // order is opened for the side the button's text named
                                         // when the cell was built. Without an order function the
                                         // tap does nothing.
                                         c.onTapAt = [order, row, isLong](QPointF, QSizeF) {
                                             if (order)
                                                 order(row, isLong);
                                         };
                                         return c;
                                     },
                                 .sortKey = [](const NetPosition& r) { return SortValue(r.netQty); },
                                 .exported = false};
        const NetPositionColumn days = netPositionFigure(
            tableColumn("days", "DAY", 50, true),
            [](const NetPosition& r) { return netPositionTonedCell(double(r.days), 0, 0); },
            [](const NetPosition& r) { return double(r.days); });
        // The client layout returns here, so the share and user columns below are built for staff
        // only.
        return TableColumnDescriptions<NetPosition>(
            {action, exchange, symbol, buyQty, sellQty, netQty, lots, average, cmp, m2m, days});
    }
    // One function for cell and sort key again; it reads a fresh book on each call.
    const auto shareOf = [quotes](const NetPosition& r) {
        return NetPositionLivePnl::displayOurShare(r, quotes(), false);
    };
    const NetPositionColumn share = netPositionFigure(
        tableColumn("ourPercentage", "OUR %", 150, true),
        [shareOf](const NetPosition& r) {
            const double value = shareOf(r);
            return netPositionTonedCell(value, value >= 0 ? 1 : -1, 2);
        },
        shareOf);
    const NetPositionColumn users = netPositionFigure(
        tableColumn("userCount", "USER", 90, true),
        [](const NetPosition& r) { return netPositionTonedCell(double(r.userCount), 0, 0); },
        [](const NetPosition& r) { return double(r.userCount); });
    // Only the staff list passes through staffDocumentLayout, under the key "net_position"; the
    // client list above is returned with its widths as they are.
    return TableColumnDescriptions<NetPosition>(staffDocumentLayout<NetPosition>(
        {exchange, symbol, buyQty, sellQty, netQty, lots, average, cmp, m2m, share, users}, u"net_position"));
}

} // namespace brakenvale
