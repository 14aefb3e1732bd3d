/*
 * Describes the columns of a table of trades as data: a header, a function that makes the cell
 * and, where the file needs its own text, a function that makes the exported value. Small builders
 * bind each column to a field of the trade through a pointer to member, and userTradesColumns
 * strings their results together from left to right. Nothing is kept between calls, so two calls
 * with the same flag describe the same columns.
 */
#include "features/user_activity/presentation/desktop/user_trades_columns.h"

#include "core/utils/date_formatter.h"
#include "core/utils/decimal_amount.h"
#include "features/user_activity/presentation/desktop/user_activity_tab_frame.h"
#include "features/user_activity/user_details_table_export.h"

#include <cmath>

namespace brakenvale {
namespace {

using Trade = UserTrade;
using TradeColumn = TableColumnDescription<Trade>;

// Only the test is trimmed: "  " becomes "-", but " A1 " is returned with its blanks.
QString dashed(const QString& text) {
    return text.trimmed().isEmpty() ? QStringLiteral("-") : text;
}

// Sets no exportAs, unlike the number, money and time builders below.
TradeColumn dashedColumn(ViewTableColumn column, QString Trade::*field, bool centered) {
    return {.column = std::move(column), .cell = [field, centered](const Trade& row) {
                CellContent content = CellContent::textCell(dashed(row.*field));
                content.centered = centered;
                return content;
            }};
}

// A number the export writes by its number rule; `cellOf` is how the tab shows it.
TradeColumn numberColumn(ViewTableColumn column, double Trade::*field, CellContent (*cellOf)(double)) {
    // Both pointers are captured by value, so the closures stay usable after this call. The
    // exported text comes from the raw field and not from the cell, so colour or rounding on the
    // tab has no effect on it.
    return {.column = std::move(column),
            .cell = [field, cellOf](const Trade& row) { return cellOf(row.*field); },
            .exportAs = [field](const Trade& row) { return UserDetailsTableExport::number(row.*field); }};
}

CellContent signedCell(double value) {
    CellContent content = CellContent::numberCell(value);
    content.colorBySign = true;
    return content;
}

// An amount: two places, on the tab and in its file alike.
TradeColumn moneyColumn(ViewTableColumn column, double Trade::*field, bool bySign) {
    // NaN or an infinity is exported as empty text, while the cell is still given the value as it
    // is. With `bySign` false the amount keeps the neutral colour.
    return {.column = std::move(column),
            .cell =
                [field, bySign](const Trade& row) {
                    CellContent content = CellContent::numberCell(row.*field);
                    content.decimals = 2;
                    content.colorBySign = bySign;
                    return content;
                },
            .exportAs =
                [field](const Trade& row) { return std::isfinite(row.*field) ? realToFixed(row.*field) : QString(); }};
}

// Has the plain signature that numberColumn takes as `cellOf`; unlike signedCell it does not ask
// for colour.
CellContent quantityCell(double value) {
    return CellContent::numberCell(value);
}

CellContent priceCell(double value) {
    return CellContent::priceCell(value);
}

// The tab and the file format the same field separately, so changing the pipe format here leaves
// the export as it was.
TradeColumn timeColumn(ViewTableColumn column, QDateTime Trade::*field) {
    return {.column = std::move(column),
            .cell =
                [field](const Trade& row) {
                    CellContent content = CellContent::textCell(DateFormatter::formatToPipeDateTime(row.*field));
                    content.centered = true;
                    return content;
                },
            .exportAs = [field](const Trade& row) { return UserDetailsTableExport::dateTime(row.*field); }};
}

} // namespace

// Gives 16 columns, or 17 with the order id in front. A caller that takes headers and cells from
// separate calls must pass the same flag to both, or the cells would not match the headers.
TableColumnDescriptions<UserTrade> userTradesColumns(bool withOrderId) {
    QList<TradeColumn> out;
    if (withOrderId)
        out << dashedColumn(activityColumn("orderId", "ORDER ID", 100, true), &Trade::orderId, true);
    // The order of this chain is the order of the columns. Keys need not match field names: "brk"
    // reads brokerage, "reqPrice" reads requestedPrice. Quantity is coloured through signedCell
    // but exported by the number rule, whereas P/L gets its colour from moneyColumn's last
    // argument.
    out << activityTextColumn<Trade>(activityColumn("userName", "U. NAME", 100), &Trade::userName)
        << activityTextColumn<Trade>(activityColumn("parentUser", "P USER", 90), &Trade::parentUser)
        << activityTextColumn<Trade>(activityColumn("exchange", "EXCH", 90), &Trade::exchange)
        << activityTextColumn<Trade>(activityColumn("symbol", "SYMBOL", 120), &Trade::symbol)
        << TradeColumn{.column = activityColumn("buySell", "B/S", 200),
                       .cell = [](const Trade& row) { return CellContent::buySellCell(row.buySell); },
                       .exportAs = [](const Trade& row) { return row.buySell; }}
        << dashedColumn(activityColumn("comment", "COMMENT", 160), &Trade::comment, false)
        << activityTextColumn<Trade>(activityColumn("tradeType", "Trade Type", 100), &Trade::tradeType)
        << numberColumn(activityColumn("qty", "QTY", 90, true), &Trade::qty, &signedCell)
        << numberColumn(activityColumn("lot", "LOT", 70, true), &Trade::lot, &quantityCell)
        << moneyColumn(activityColumn("pnl", "P/L", 90, true), &Trade::pnl, true)
        << numberColumn(activityColumn("tradePrice", "T. PRICE", 100, true), &Trade::tradePrice, &priceCell)
        << moneyColumn(activityColumn("brk", "BRK", 90, true), &Trade::brokerage, false)
        << numberColumn(activityColumn("netPrice", "NET P.", 130, true), &Trade::netPrice, &priceCell)
        << timeColumn(activityColumn("orderDt", "Order D/T", 200), &Trade::orderTime)
        << timeColumn(activityColumn("execDt", "Execution D/T", 200), &Trade::executionTime)
        << numberColumn(activityColumn("reqPrice", "R. PRICE", 100, true), &Trade::requestedPrice, &priceCell);
    return TableColumnDescriptions<Trade>(std::move(out));
}

} // namespace brakenvale
