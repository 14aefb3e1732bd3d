#include "features/user_activity/presentation/desktop/user_rejection_log_columns.h"

#include "features/user_activity/presentation/desktop/user_activity_tab_frame.h"
#include "features/user_activity/user_details_table_export.h"

namespace brakenvale {
namespace {

using Log = UserRejectionLog;
using LogColumn = TableColumnDescription<Log>;

LogColumn textColumn(ViewTableColumn column, std::function<QString(const Log&)> text) {
    return {.column = std::move(column),
            .cell = [text = std::move(text)](const Log& row) { return CellContent::textCell(text(row)); }};
}

} // namespace

TableColumnDescriptions<UserRejectionLog> userRejectionLogColumns() {
    return TableColumnDescriptions<Log>(
        {textColumn(activityColumn("date", "Order D/T", 210),
                    [](const Log& row) { return UserDetailsTableExport::dateTime(row.dateTime); }),
         textColumn(activityColumn("status", "STATUS", 100), [](const Log& row) { return row.status; }),
         textColumn(activityColumn("uName", "U.Name", 110), [](const Log& row) { return row.userName; }),
         textColumn(activityColumn("exchange", "EXCHANGE", 120), [](const Log& row) { return row.exchange; }),
         textColumn(activityColumn("symbol", "SYMBOL", 170), [](const Log& row) { return row.symbol; }),
         textColumn(activityColumn("type", "TYPE", 150), [](const Log& row) { return row.type; }),
         textColumn(activityColumn("qty", "QTY", 110, true), [](const Log& row) { return QString::number(row.qty); }),
         textColumn(activityColumn("lot", "LOT", 90, true),
                    [](const Log& row) { return UserRejectionLogRows::displayLot(row); }),
         textColumn(activityColumn("price", "PRICE", 110, true),
                    [](const Log& row) { return activityPriceText(row.price); }),
         textColumn(activityColumn("referencePrice", "REF. PRICE", 120, true),
                    [](const Log& row) {
                        return row.referencePrice == 0 ? QString() : activityPriceText(row.referencePrice);
                    }),
         textColumn(activityColumn("comment", "COMMENT", 520), [](const Log& row) { return row.comment; })});
}

} // namespace brakenvale
