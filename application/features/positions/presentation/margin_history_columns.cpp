/*
 * Builds the columns of the margin movement table, pairing each heading and width with a function
 * that turns one record into a cell.
 */
#include "features/positions/presentation/margin_history_columns.h"

namespace brakenvale {

TableColumnDescriptions<MarginHistory> marginHistoryColumns() {
    using Column = TableColumnDescription<MarginHistory>;
    // Makes a numeric column from a pointer to member, so that both amount columns share one cell
    // function: given &MarginHistory::qty the cell reads r.qty, and 12.5 is shown as 12.50. The
    // pointer is captured by value, so the cell function stays valid after this function has
    // returned.
    const auto amount = [](ViewTableColumn column, double MarginHistory::*field) {
        return Column{.column = std::move(column), .cell = [field](const MarginHistory& r) {
                          CellContent c = CellContent::numberCell(r.*field);
                          c.decimals = 2;
                          return c;
                      }};
    };
    return TableColumnDescriptions<MarginHistory>(
        {Column{.column = {.id = "dateTime", .label = "DATE/TIME", .width = 200},
                .cell =
                    [](const MarginHistory& r) {
                        return CellContent::textCell(r.dateTimeText.isEmpty() ? r.createdAt.toString(Qt::ISODate)
                                                                              : r.dateTimeText);
                    }},
         Column{.column = {.id = "exchange", .label = "EXCH", .width = 80},
                .cell = [](const MarginHistory& r) { return CellContent::textCell(r.exchange); }},
         Column{.column = {.id = "symbol", .label = "SYMBOL", .width = 110},
                .cell = [](const MarginHistory& r) { return CellContent::textCell(r.displaySymbol()); }},
         amount({.id = "qty", .label = "QTY", .width = 100, .numeric = true}, &MarginHistory::qty),
         amount({.id = "usedMargin", .label = "USED MARGIN", .width = 120, .numeric = true},
                &MarginHistory::usedMargin)});
}

} // namespace brakenvale
