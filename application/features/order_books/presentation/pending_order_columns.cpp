/*
 * Builds the table columns of the pending orders, one description per column holding its heading,
 * the cell to paint and, where the column sorts, its key. Small helpers turn a member pointer of
 * `PendingOrder` into a whole column, so that text and key read the same field.
 * `pendingOrderColumns` first makes the columns both layouts share, returns early with the
 * client's selection, and otherwise goes on to the staff's longer list. Rows are read when a cell
 * or key is asked for, and the price functions of the input are called then too.
 */
#include "features/order_books/presentation/pending_order_columns.h"

#include "core/themes/theme_colors.h"
#include "core/widgets/desktop/table/cell_content.h"
#include "core/widgets/desktop/table/staff_document_layout.h"
#include "features/order_books/domain/pending_order_live_cmp.h"

#include <cmath>

namespace brakenvale {
namespace {

using PendingColumn = TableColumnDescription<PendingOrder>;

// Missing text and text of spaces alone both show as "-"; other text comes back as it is, its
// outer spaces included.
QString pendingOptionalText(const std::optional<QString>& text) {
    return text && !text->trimmed().isEmpty() ? *text : QStringLiteral("-");
}

// The buy or sell text tone of the theme the cell is painted in.
CellContent pendingSideToned(CellContent cell, const PendingOrder& r) {
    cell.sideTone = isBuySide(r.buySell);
    return cell;
}

// The closures hold the member pointer, not a value, so one column serves every row and sorts by
// the very text it shows.
PendingColumn pendingText(ViewTableColumn column, QString PendingOrder::*field) {
    return {.column = std::move(column),
            .cell = [field](const PendingOrder& r) { return CellContent::textCell(r.*field); },
            .sortKey = [field](const PendingOrder& r) { return SortValue(r.*field); }};
}

// Without `sorts` the key stays unset, which is how a column is left out of sorting.
PendingColumn pendingOptional(ViewTableColumn column, std::optional<QString> PendingOrder::*field, bool sorts) {
    PendingColumn entry{.column = std::move(column), .cell = [field](const PendingOrder& r) {
                            return CellContent::textCell(pendingOptionalText(r.*field));
                        }};
    // The key is the stored text, not the "-" shown for it: a missing value sorts as an empty
    // string, ahead of longer text in ascending order.
    if (sorts)
        entry.sortKey = [field](const PendingOrder& r) { return SortValue((r.*field).value_or(QString())); };
    return entry;
}

// The alignment has to be set before the column is moved into the description. The key is
// milliseconds since the epoch as a double, exact for present-day times (about 1.7e12, far below
// 2^53).
PendingColumn pendingTime(ViewTableColumn column, QDateTime PendingOrder::*field) {
    column.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return {.column = std::move(column),
            .cell = [field](const PendingOrder& r) { return CellContent::dateTimeCell(r.*field); },
            .sortKey = [field](const PendingOrder& r) { return SortValue(double((r.*field).toMSecsSinceEpoch())); }};
}

} // namespace

TableColumnDescriptions<PendingOrder> pendingOrderColumns(const PendingColumnsInput& in) {
    const bool client = in.client;
    // Copies, because the cell below runs long after this function has returned and must not refer
    // to `in`.
    const auto quotes = in.quotes;
    const auto spreadAware = in.spreadAware;
    const PendingColumn qty{
        .column = tableColumn("qty", "QTY", 90, true),
        .cell = [](const PendingOrder& r) { return pendingSideToned(CellContent::numberCell(r.qty), r); },
        .sortKey = [](const PendingOrder& r) { return SortValue(r.qty); }};
    const PendingColumn lot{.column = tableColumn("lot", "LOT", 80, true),
                            .cell = [](const PendingOrder& r) { return CellContent::numberCell(r.lot); },
                            .sortKey = [](const PendingOrder& r) { return SortValue(r.lot); }};
    // The column's id is "triggerPrice" in both layouts; only the heading differs.
    const PendingColumn price{
        .column = tableColumn("triggerPrice", client ? "PRICE" : "T. PRICE", 110, true),
        .cell = [](const PendingOrder& r) { return pendingSideToned(CellContent::priceCell(r.triggerPrice), r); },
        .sortKey = [](const PendingOrder& r) { return SortValue(r.triggerPrice); }};
    const PendingColumn cmp{.column = tableColumn("cmp", "CMP", 120, true),
                            .cell =
                                [quotes, spreadAware](const PendingOrder& r) {
                                    // The quotes are asked for again at each call of the cell, so
                                    // it follows the market without the columns being rebuilt.
                                    // With no `quotes` function the lookup runs on an empty book.
                                    const PositionQuoteBook book = quotes ? quotes() : PositionQuoteBook();
                                    const std::optional<double> mark = PendingOrderLiveCmp::markPrice(
                                        r, PendingOrderLiveCmp::quoteFor(book, r), book, spreadAware && spreadAware());
                                    // `!(*mark > 0)` turns away zero, negative prices and NaN;
                                    // infinity passes that test, hence the check for a finite
                                    // number.
                                    if (!mark || !(*mark > 0) || !std::isfinite(*mark))
                                        return CellContent::textCell(QStringLiteral("-"));
                                    // The one price text of the dialogs over the order too.
                                    CellContent c = CellContent::numberCell(*mark);
                                    c.text = PendingOrderLiveCmp::formatPrice(mark);
                                    return c;
                                },
                            .sortKey = [](const PendingOrder& r) { return SortValue(r.cmp); }};
    // `pendingText` supplies the sort key here; the next statement replaces only the cell, to add
    // the side's tone. "B/S" below is made the same way.
    PendingColumn symbol = pendingText(tableColumn("symbol", "SYMBOL", 120), &PendingOrder::symbol);
    symbol.cell = [](const PendingOrder& r) { return pendingSideToned(CellContent::textCell(r.symbol), r); };
    PendingColumn buySell = pendingText(tableColumn("buySell", "B/S", 250), &PendingOrder::buySell);
    buySell.cell = [](const PendingOrder& r) { return CellContent::buySellCell(r.buySell); };
    const PendingColumn ordered = pendingTime(tableColumn("orderDateTime", "ORDER D/T", 200), &PendingOrder::orderDt);
    const PendingColumn modified =
        pendingTime(tableColumn("modifyOrderDateTime", client ? "MODIFY ORDER" : "MODIFY ORDER D/T", 200),
                    &PendingOrder::modifyOrderDt);
    // `client` decides first, so `admin` has no effect on a client's layout.
    if (client)
        return TableColumnDescriptions<PendingOrder>(
            {pendingText(tableColumn("exchange", "EXCH", 100), &PendingOrder::exchange), symbol, buySell, qty, lot,
             price, ordered, modified, cmp});
    const PendingColumn rPrice{.column = tableColumn("rPrice", "R.PRICE", 110, true),
                               .cell =
                                   [](const PendingOrder& r) {
                                       CellContent c = CellContent::priceCell(r.rPrice);
                                       return c;
                                   },
                               .sortKey = [](const PendingOrder& r) { return SortValue(r.rPrice); }};
    QList<PendingColumn> staff{
        pendingText(tableColumn("userId", "USER ID", 100), &PendingOrder::userId),
        pendingText(tableColumn("upline", "UPLINE", 100), &PendingOrder::upline),
        pendingText(tableColumn("exchange", "EXCH", 90), &PendingOrder::exchange),
        symbol,
        buySell,
        qty,
        lot,
        price,
        ordered,
        modified,
        pendingText(tableColumn("orderType", "TYPE", 100), &PendingOrder::orderType),
        cmp,
        rPrice,
        pendingOptional(tableColumn("deviceId", "DEVICE ID", 220), &PendingOrder::deviceId, false),
        pendingOptional(tableColumn("device", "DEVICE", 100), &PendingOrder::device, true)};
    // Appended before the address, so "LOCATION" stands between "DEVICE" and "IP ADDRESS".
    if (in.admin)
        staff << pendingOptional(tableColumn("city", "LOCATION", 220), &PendingOrder::city, true);
    staff << pendingOptional(tableColumn("ipAddress", "IP ADDRESS", 130), &PendingOrder::ipAddress, false);
    return TableColumnDescriptions<PendingOrder>(staffDocumentLayout(std::move(staff), u"pending_orders"));
}

} // namespace brakenvale
