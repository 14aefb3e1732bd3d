/*
 * Describes the rejection log's columns, each from a function of the row alone, so the result
 * needs no inputs and can be built anew wherever it is wanted. Most columns are plain text made by
 * one getter. The time and the two prices carry a separate export function, because the file
 * follows other formatting rules than the screen.
 */
#include "features/user_activity/presentation/desktop/user_rejection_log_columns.h"

#include "core/utils/date_formatter.h"
#include "features/user_activity/presentation/desktop/user_activity_tab_frame.h"
#include "features/user_activity/user_details_table_export.h"

namespace brakenvale {
namespace {

using Log = UserRejectionLog;
using LogColumn = TableColumnDescription<Log>;

} // namespace

// Captures nothing from outside, so a copy may be kept by a table for any length of time.
TableColumnDescriptions<UserRejectionLog> userRejectionLogColumns() {
    return TableColumnDescriptions<Log>(
        {LogColumn{.column = activityColumn("date", "Order D/T", 210),
                   .cell =
                       [](const Log& row) {
                           // Converted to local time for the screen only; the export is given the
                           // stored time unconverted and applies its own rule.
                           return CellContent::textCell(
                               DateFormatter::formatToPipeDateTime(row.dateTime.toLocalTime()));
                       },
                   .exportAs = [](const Log& row) { return UserDetailsTableExport::dateTime(row.dateTime); }},
         activityTextColumn<Log>(activityColumn("status", "STATUS", 100), [](const Log& row) { return row.status; }),
         activityTextColumn<Log>(activityColumn("uName", "U.Name", 110), [](const Log& row) { return row.userName; }),
         activityTextColumn<Log>(activityColumn("exchange", "EXCHANGE", 120),
                                 [](const Log& row) { return row.exchange; }),
         activityTextColumn<Log>(activityColumn("symbol", "SYMBOL", 170), [](const Log& row) { return row.symbol; }),
         activityTextColumn<Log>(activityColumn("type", "TYPE", 150), [](const Log& row) { return row.type; }),
         activityTextColumn<Log>(activityColumn("qty", "QTY", 110, true),
                                 [](const Log& row) { return QString::number(row.qty); }),
         activityTextColumn<Log>(activityColumn("lot", "LOT", 90, true),
                                 [](const Log& row) { return UserRejectionLogRows::displayLot(row); }),
         LogColumn{.column = activityColumn("price", "PRICE", 110, true),
                   .cell = [](const Log& row) { return CellContent::textCell(activityPriceText(row.price)); },
                   .exportAs = [](const Log& row) { return UserDetailsTableExport::number(row.price); }},
         LogColumn{.column = activityColumn("referencePrice", "REF. PRICE", 120, true),
                   .cell =
                       [](const Log& row) {
                           // Exactly 0 stands for no reference price and leaves the cell blank,
                           // while 101.5 is formatted. The price column has no such test, so a
                           // price of 0 is still written out.
                           return CellContent::textCell(
                               row.referencePrice == 0 ? QString() : activityPriceText(row.referencePrice));
                       },
                   .exportAs =
                       [](const Log& row) {
                           // Repeats the cell's test, so a blank on the screen is also a blank in
                           // the file and not a 0.
                           return row.referencePrice == 0 ? QString()
                                                          : UserDetailsTableExport::number(row.referencePrice);
                       }},
         activityTextColumn<Log>(activityColumn("comment", "COMMENT", 520),
                                 [](const Log& row) { return row.comment; })});
}

} // namespace brakenvale
