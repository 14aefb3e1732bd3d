/*
 * Builds the column list of the open positions table, each column pairing a function for the cell
 * with one for the sort key. Small builders cover text, stored numbers and live figures, while
 * columns with rules of their own are written out in place. Live columns keep the callbacks for
 * quotes and spread and call them whenever a cell or key is asked for, so they follow the market
 * without the columns being rebuilt. Columns appear in the order they are appended.
 */
#include "features/positions/presentation/open_position_columns.h"

#include "features/positions/presentation/net_position_columns.h"

namespace brakenvale {
namespace {

using OpenColumn = TableColumnDescription<NetPosition>;

// Without a value for decimals the cell is given no fixed number of places.
CellContent openPositionNumber(double value, std::optional<int> decimals, bool bySign) {
    CellContent c = CellContent::numberCell(value);
    c.decimals = decimals;
    c.colorBySign = bySign;
    return c;
}

OpenColumn openText(ViewTableColumn column, std::function<QString(const NetPosition&)> shown,
                    std::function<QString(const NetPosition&)> sorted) {
    // Both functions are captured by value because the column is used after this call has ended.
    // Keeping them apart lets a cell show a placeholder that the sort key does not contain.
    return {.column = std::move(column),
            .cell = [shown](const NetPosition& r) { return CellContent::textCell(shown(r)); },
            .sortKey = [sorted](const NetPosition& r) { return SortValue(sorted(r)); }};
}

// A number of the row, coloured by sign, sorted by value.
OpenColumn openQuantity(ViewTableColumn column, double NetPosition::*field) {
    // The member pointer picks the field, and cell and sort key read the same one, so the order
    // follows the number shown.
    return {.column = std::move(column),
            .cell = [field](const NetPosition& r) { return openPositionNumber(r.*field, std::nullopt, true); },
            .sortKey = [field](const NetPosition& r) { return SortValue(r.*field); }};
}

// A live figure of the row with `decimals` places, sorted by value.
OpenColumn openLive(ViewTableColumn column, std::function<double(const NetPosition&)> value, bool bySign) {
    // The places are fixed at 2 here, while the sort key keeps the full value: 1.001 and 1.002
    // both show as 1.00 yet still sort apart.
    return {.column = std::move(column),
            .cell = [value, bySign](const NetPosition& r) { return openPositionNumber(value(r), 2, bySign); },
            .sortKey = [value](const NetPosition& r) { return SortValue(value(r)); }};
}

} // namespace

TableColumnDescriptions<NetPosition> openPositionColumns(const OpenPositionColumnsInput& input) {
    // The callbacks are copied out of the input, since the column functions can outlive the
    // reference to it.
    const std::function<PositionQuoteBook()> quotes = input.quotes;
    const std::function<bool()> spreadAware = input.spreadAware;
    // An unset quotes callback gives an empty book, and an unset spread callback below counts as
    // false, so both are optional for the caller.
    const auto book = [quotes] { return quotes ? quotes() : PositionQuoteBook(); };
    const auto spread = [spreadAware] { return spreadAware && spreadAware(); };
    const auto marked = [book, spread](const NetPosition& r) {
        // The book is fetched once and held, so the row's quote and the mark price come from the
        // same set of quotes.
        const PositionQuoteBook b = book();
        return NetPositionLivePnl::markPrice(r, NetPositionLivePnl::quoteFor(b, r), b, spread());
    };
    QList<OpenColumn> out;
    out << openText(
        {.id = "userName", .label = "U.NAME", .width = 100}, [](const NetPosition& r) { return r.userName.trimmed(); },
        [](const NetPosition& r) { return r.userName.trimmed(); });
    // A client's table has no P.USER column. For the others a blank user shows as "-" but sorts as
    // empty text.
    if (!input.client)
        out << openText(
            {.id = "pUser", .label = "P.USER", .width = 100},
            [](const NetPosition& r) { return r.pUser.trimmed().isEmpty() ? QStringLiteral("-") : r.pUser.trimmed(); },
            [](const NetPosition& r) { return r.pUser.trimmed(); });
    OpenColumn netQty =
        openQuantity({.id = "netQty", .label = "NET QTY", .width = 100, .numeric = true}, &NetPosition::netQty);
    // Only the cell is replaced; the sort key made by openQuantity stays, so linked and plain
    // quantities sort together by number.
    netQty.cell = [open = input.openNext](const NetPosition& r) {
        // A link needs a positive symbol id as well as something to open, either drill-down or
        // children; otherwise the quantity is a plain number coloured by sign.
        if (r.symbolId && *r.symbolId > 0 && (r.canDrill || r.hasChildren)) {
            // The row is copied into the action because the click comes later, when the reference
            // may be gone. Without an openNext callback the click does nothing.
            return CellContent::linkCell(numberCellText(r.netQty, std::nullopt), [open, next = r] {
                if (open)
                    open(next);
            });
        }
        return openPositionNumber(r.netQty, std::nullopt, true);
    };
    // The net quantity column is copied into the list here, so its cell has to be replaced before
    // this point.
    out << openText(
               {.id = "exchange", .label = "EXCH", .width = 80}, [](const NetPosition& r) { return r.exchange; },
               [](const NetPosition& r) { return r.exchange; })
        << openText(
               {.id = "symbol", .label = "SYMBOL", .width = 130},
               [](const NetPosition& r) { return r.displaySymbol(); },
               [](const NetPosition& r) { return r.displaySymbol(); })
        << openQuantity({.id = "buyQty", .label = "BUY QTY", .width = 100, .numeric = true}, &NetPosition::buyQty)
        << openQuantity({.id = "sellQty", .label = "SELL QTY", .width = 100, .numeric = true}, &NetPosition::sellQty)
        << netQty
        << openQuantity({.id = "lots", .label = "NET LOT", .width = 90, .numeric = true}, &NetPosition::lots)
        // The two prices read as the book writes them.
        << OpenColumn{.column = {.id = "netAvgPrice", .label = "NET AVG PRICE", .width = 130, .numeric = true},
                      .cell = [](const NetPosition& r) { return netPositionAverageCell(r); },
                      .sortKey = [](const NetPosition& r) { return SortValue(r.netAvgPrice); }}
        << OpenColumn{.column = {.id = "cmp", .label = "CMP", .width = 130, .numeric = true},
                      .cell = [marked](const NetPosition& r) { return netPositionCurrentPriceCell(r, marked(r)); },
                      .sortKey = [marked](const NetPosition& r) { return SortValue(marked(r).value_or(r.cmp)); }}
        << openLive(
               {.id = "mToMAmt", .label = "M2M AMT", .width = 100, .numeric = true},
               [book, spread](const NetPosition& r) {
                   // One fetched book serves both the quote lookup and the M2M, as in the mark
                   // price above.
                   const PositionQuoteBook b = book();
                   return NetPositionLivePnl::liveM2m(r, NetPositionLivePnl::quoteFor(b, r), b, spread());
               },
               true)
        << openLive(
               {.id = "ourPercent", .label = "OUR %", .width = 80, .numeric = true},
               [book, spread](const NetPosition& r) {
                   // Read from the live book like the M2M, but not coloured by sign.
                   return NetPositionLivePnl::displayOurShare(r, book(), spread());
               },
               false)
        << OpenColumn{.column = {.id = "user", .label = "USER", .width = 60, .numeric = true},
                      .cell =
                          [](const NetPosition& r) {
                              // A count below 1 shows as "-", while the sort key keeps the number,
                              // so such rows sort below a count of 1.
                              return r.userCount < 1 ? CellContent::textCell(QStringLiteral("-"))
                                                     : openPositionNumber(double(r.userCount), 0, false);
                          },
                      .sortKey = [](const NetPosition& r) { return SortValue(double(r.userCount)); }}
        << OpenColumn{.column = {.id = "days", .label = "DAYS", .width = 80, .numeric = true},
                      .cell = [](const NetPosition& r) { return openPositionNumber(double(r.days), 0, false); },
                      .sortKey = [](const NetPosition& r) { return SortValue(double(r.days)); }};
    // The list is moved into the result, so nothing may use it after this line.
    return TableColumnDescriptions<NetPosition>(std::move(out));
}

} // namespace brakenvale
