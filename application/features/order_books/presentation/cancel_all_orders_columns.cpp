/*
 * Describes the bulk cancel's table by building the pending book's columns first and borrowing
 * their cells. Where the book's cell serves, a column gets its own heading and width and forwards
 * to it; quantity and price have cells of their own, so that the sign can be dropped and the
 * side's tone added. Sort keys are attached here and are not taken from the book.
 */
#include "features/order_books/presentation/cancel_all_orders_columns.h"

#include <cmath>
#include <memory>

namespace brakenvale {

TableColumnDescriptions<PendingOrder> cancelAllOrderColumns(const CancelAllColumnsInput& input) {
    using Column = TableColumnDescription<PendingOrder>;
    // Shared, because the cell lambdas run after this function has returned; those that forward to
    // the book hold a reference that keeps its columns alive.
    const auto book = std::make_shared<const TableColumnDescriptions<PendingOrder>>(pendingOrderColumns(input.pending));
    // A column the book has, showing the book's cell.
    const auto shared = [book](ViewTableColumn column) {
        return Column{.column = column,
                      .cell = [book, column](const PendingOrder& r) { return book->cell(r, column); }};
    };
    const auto sorted = [](Column c, std::function<SortValue(const PendingOrder&)> key) {
        c.sortKey = std::move(key);
        return c;
    };
    const auto sideToned = [](CellContent cell, const PendingOrder& r) {
        cell.sideTone = isBuySide(r.buySell);
        return cell;
    };
    Column modified = shared({.id = "modifyOrderDateTime", .label = "MODIFY ORDER D/T", .width = 200});
    // Equal times mean the order was never modified, and "-" stands in for a repeat of the order
    // time.
    modified.cell = [book, column = modified.column](const PendingOrder& r) {
        return r.modifyOrderDt == r.orderDt ? CellContent::textCell(QStringLiteral("-")) : book->cell(r, column);
    };
    // The quantity cell drops the sign but its key keeps it: a row of -50 shows 50 and sorts below
    // one of 20.
    return TableColumnDescriptions<PendingOrder>(
        {tableSelectionColumn<PendingOrder>("checkbox", input.selection),
         sorted(shared({.id = "exchange", .label = "EXCH", .width = 80}),
                [](const PendingOrder& r) { return SortValue(r.exchange); }),
         sorted(shared({.id = "symbol", .label = "SYMBOL", .width = 120}),
                [](const PendingOrder& r) { return SortValue(r.symbol); }),
         sorted(shared({.id = "buySell", .label = "B/S", .width = 250}),
                [](const PendingOrder& r) { return SortValue(r.buySell); }),
         Column{.column = {.id = "qty", .label = "QTY", .width = 90, .numeric = true},
                .cell = [sideToned](
                            const PendingOrder& r) { return sideToned(CellContent::numberCell(std::abs(r.qty)), r); },
                .sortKey = [](const PendingOrder& r) { return SortValue(r.qty); }},
         sorted(shared({.id = "lot", .label = "LOT", .width = 80, .numeric = true}),
                [](const PendingOrder& r) { return SortValue(r.lot); }),
         Column{.column = {.id = "price", .label = "PRICE", .width = 110, .numeric = true},
                .cell =
                    [sideToned](const PendingOrder& r) {
                        // Taken from triggerPrice without its sign: -101.5 is handed on as 101.5.
                        return sideToned(CellContent::priceCell(std::abs(r.triggerPrice)), r);
                    }},
         shared({.id = "orderDateTime", .label = "ORDER D/T", .width = 200}), modified,
         shared({.id = "cmp", .label = "CMP", .width = 120, .numeric = true})});
}

} // namespace brakenvale
