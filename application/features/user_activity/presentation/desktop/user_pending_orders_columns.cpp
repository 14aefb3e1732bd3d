/*
 * Describes the pending orders table in one place, pairing a column's key, heading and width with
 * the function that fills its cell and, for some, the one that writes its export. Quantity and lot
 * arrive as text and go through numberOf() for their cells. The market price comes from the
 * caller's function, so the descriptions hold no quotes themselves.
 */
#include "features/user_activity/presentation/desktop/user_pending_orders_columns.h"

#include "core/utils/date_formatter.h"
#include "core/utils/number_readers.h"
#include "features/user_activity/presentation/desktop/user_activity_tab_frame.h"
#include "features/user_activity/user_details_table_export.h"

namespace brakenvale {
namespace {

using Order = UserPendingOrder;
using OrderColumn = TableColumnDescription<Order>;

// An unreadable text counts as 0: "2.5" gives 2.5, while "abc" gives 0 and still fills its cell.
double numberOf(const QString& text) {
    return realFromText(text).value_or(0);
}

} // namespace

// The function is moved into the CMP column and runs when that cell is built, so whatever it
// captures must outlive the descriptions or be guarded, as the tab does with a QPointer.
TableColumnDescriptions<UserPendingOrder>
userPendingOrdersColumns(std::function<QString(const UserPendingOrder&)> cmpText) {
    return TableColumnDescriptions<Order>(
        {OrderColumn{
             .column = activityColumn("time", "TIME", 200),
             .cell =
                 [](const Order& row) { return CellContent::textCell(DateFormatter::formatToPipeDateTime(row.time)); },
             .exportAs = [](const Order& row) { return UserDetailsTableExport::dateTime(row.time); }},
         activityTextColumn<Order>(activityColumn("exchange", "EXCH", 120),
                                   [](const Order& row) { return row.exchange; }),
         activityTextColumn<Order>(activityColumn("symbol", "SYMBOL", 200),
                                   [](const Order& row) { return row.symbol; }),
         activityTextColumn<Order>(activityColumn("type", "TYPE", 100), [](const Order& row) { return row.type; }),
         OrderColumn{
             .column = activityColumn("qty", "QTY", 100, true),
             .cell = [](const Order& row) { return CellContent::numberCell(numberOf(row.quantity)); },
             .exportAs = [](const Order& row) { return UserDetailsTableExport::number(numberOf(row.quantity)); }},
         OrderColumn{.column = activityColumn("lot", "LOT", 100, true),
                     .cell = [](const Order& row) { return CellContent::numberCell(numberOf(row.lot)); },
                     .exportAs = [](const Order& row) { return row.lot; }},
         OrderColumn{.column = activityColumn("price", "PRICE", 150, true),
                     .cell = [](const Order& row) { return CellContent::numberCell(row.price); },
                     .exportAs = [](const Order& row) { return UserDetailsTableExport::number(row.price); }},
         // The live market price of the order's side, else what the order books show.
         OrderColumn{.column = activityColumn("cmp", "CMP", 120, true),
                     .cell =
                         [cmpText = std::move(cmpText)](const Order& row) {
                             // Without a function the cell is blank, which is enough for a caller
                             // that wants just the column list. The price is text, so its
                             // alignment is set by hand.
                             CellContent content = CellContent::textCell(cmpText ? cmpText(row) : QString());
                             content.rightAligned = true;
                             return content;
                         },
                     .exported = false},
         activityTextColumn<Order>(activityColumn("status", "STATUS", 120),
                                   [](const Order& row) { return row.status; })});
}

} // namespace brakenvale
