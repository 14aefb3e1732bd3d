/*
 * Builds the ordered column list of the rejection log, giving each column its cell, sort key and
 * export text. Plain texts go through one local helper, and the columns that differ then replace
 * single parts of what it returned; time, quantity and price are written out in full. The client's
 * list is returned early, while the staff's list grows further and passes through a layout step.
 */
#include "features/histories/presentation/desktop/rejection_log_columns.h"

#include "core/utils/quantity_text.h"
#include "core/widgets/desktop/table/staff_document_layout.h"
#include "features/account_stream/domain/order_rejection_record.h"

namespace brakenvale {
namespace {

using RejectionColumn = TableColumnDescription<RejectionLogModel>;

// A text shown as it is and sorted by it; `blank` is what a blank one exports.
RejectionColumn rejectionText(ViewTableColumn column, std::function<QString(const RejectionLogModel&)> text,
                              QString blank = QString()) {
    RejectionColumn entry = textColumnDescription<RejectionLogModel>(std::move(column), std::move(text));
    if (!blank.isEmpty())
        entry.exportText = [blank](const RejectionLogModel&) { return blank; };
    return entry;
}

} // namespace

// `client` decides first: once it is set the function returns before `administrator` is looked at.
// The columns used by both lists are built once, above that branch, so a change to one of them
// reaches both layouts.
TableColumnDescriptions<RejectionLogModel> rejectionLogColumns(bool client, bool administrator) {
    const QString dash = QStringLiteral("-");
    // The key is the time in milliseconds as a double. Doubles hold whole numbers exactly up to
    // 2^53, far above today's values, so two rejections a millisecond apart still sort in order.
    const RejectionColumn time{
        .column = tableColumn("orderDateTime", "REJECTED ORDER D/T", 260),
        .cell = [](const RejectionLogModel& r) { return CellContent::dateTimeCell(r.time); },
        .sortKey = [](const RejectionLogModel& r) { return SortValue(double(r.time.toMSecsSinceEpoch())); }};
    const RejectionColumn exchange =
        rejectionText(tableColumn("exchange", "EXCHANGE", 120), [](const RejectionLogModel& r) { return r.exchange; });
    // The label goes in as the column's text, so sorting follows the label on screen and not a raw
    // field.
    const RejectionColumn symbol = rejectionText(tableColumn("symbol", "SYMBOL", 160), [](const RejectionLogModel& r) {
        return rejectionrows::displayLabel(r);
    });
    // The heading depends on the reader but the id stays "type", so whatever refers to the column
    // by id works in both layouts.
    RejectionColumn side = rejectionText(tableColumn("type", client ? "B/S" : "TYPE", 160),
                                         [](const RejectionLogModel& r) { return r.type; });
    // Replaces just the drawing of the cell; the sort key set by the helper stays.
    side.cell = [](const RejectionLogModel& r) { return CellContent::buySellCell(r.type); };
    const RejectionColumn qty{.column = tableColumn("qty", "QTY", 110, true),
                              .cell =
                                  [](const RejectionLogModel& r) {
                                      CellContent cell = CellContent::numberCell(r.quantity);
                                      // Replaces the number's text while the sort key below keeps
                                      // the value: as texts "10" would come before "9".
                                      cell.text = quantityText(r.quantity);
                                      return cell;
                                  },
                              .sortKey = [](const RejectionLogModel& r) { return SortValue(r.quantity); }};
    const RejectionColumn price{.column = tableColumn("price", "PRICE", 120, true),
                                .cell =
                                    [](const RejectionLogModel& r) {
                                        CellContent cell = CellContent::numberCell(r.price);
                                        cell.text = rejectionrows::formatPriceValue(r.price);
                                        return cell;
                                    },
                                .sortKey = [](const RejectionLogModel& r) { return SortValue(r.price); }};
    RejectionColumn comment = rejectionText(tableColumn("comment", "COMMENT", 560),
                                            [](const RejectionLogModel& r) { return r.comment.trimmed(); });
    comment.sortKey = [](const RejectionLogModel& r) { return SortValue(r.comment); };
    // The table trims the comment but the export keeps it as stored: "  Limit" is shown as "Limit"
    // and exported with its two spaces.
    comment.exportText = [](const RejectionLogModel& r) { return r.comment; };
    if (client)
        return TableColumnDescriptions<RejectionLogModel>({time, exchange, symbol, side, qty, price, comment});
    RejectionColumn deviceId = rejectionText(
        tableColumn("deviceId", "DEVICE ID", 260), [](const RejectionLogModel& r) { return r.deviceId; }, dash);
    // The helper has already set a sort key, so it is cleared after the call; the address below is
    // treated the same way.
    deviceId.sortKey = {};
    QList<RejectionColumn> staff{
        time,
        rejectionText(
            tableColumn("status", "STATUS", 110), [](const RejectionLogModel& r) { return r.status; }, dash),
        rejectionText(
            tableColumn("userName", "U.NAME", 120), [](const RejectionLogModel& r) { return r.userName; }, dash),
        exchange,
        symbol,
        side,
        qty,
        price,
        comment,
        deviceId,
        rejectionText(
            tableColumn("device", "DEVICE", 100), [](const RejectionLogModel& r) { return r.device; }, dash)};
    // Added between "DEVICE" and "IP ADDRESS", which is why the address is appended after this
    // branch and not listed above. Here the dash is part of the text itself, so a blank location
    // shows "-" in the table too.
    if (administrator)
        staff << rejectionText(tableColumn("city", "LOCATION", 220), [](const RejectionLogModel& r) {
            return r.location.trimmed().isEmpty() ? QStringLiteral("-") : r.location;
        });
    RejectionColumn address = rejectionText(
        tableColumn("ipAddress", "IP ADDRESS", 140, true), [](const RejectionLogModel& r) { return r.ipAddress; },
        dash);
    address.sortKey = {};
    staff << address;
    return TableColumnDescriptions<RejectionLogModel>(staffDocumentLayout(std::move(staff), u"rejection_logs"));
}

} // namespace brakenvale
