/*
 * Builds the column descriptions of the deleted trades table. Small helpers make the text and time
 * columns, and shared ones make the number and price columns. B/S and P/L start from such a
 * description and then get a cell of their own, which leaves their sorting as it was. The list is
 * put together in display order, with the administrator's column inserted near the end.
 */
#include "features/deleted_trades/presentation/desktop/deleted_trades_columns.h"

#include "core/utils/date_formatter.h"

namespace brakenvale {
namespace {

using DeletedColumn = TableColumnDescription<DeletedTrade>;

ViewTableColumn deletedLeft(ViewTableColumn column) {
    column.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    return column;
}

// Applied inside a column's text function, so the dash is also what an empty value sorts by.
QString deletedOrDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// A text shown left-aligned and sorted by it.
DeletedColumn deletedText(ViewTableColumn column, std::function<QString(const DeletedTrade&)> text) {
    return textColumnDescription<DeletedTrade>(deletedLeft(std::move(column)), std::move(text));
}

// A time shown right-aligned, sorted by its milliseconds (`missing`: none).
DeletedColumn deletedTime(ViewTableColumn column, std::function<std::optional<QDateTime>(const DeletedTrade&)> at) {
    // Sets the alignment itself instead of going through deletedText, since a time needs a sort
    // key other than its shown text: sorted as text, the order would depend on the date format.
    column.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return {.column = std::move(column),
            .cell =
                [at](const DeletedTrade& r) {
                    const std::optional<QDateTime> when = at(r);
                    return CellContent::textCell(when ? DateFormatter::formatToPipeDateTime(*when)
                                                      : QStringLiteral("-"));
                },
            .sortKey =
                [at](const DeletedTrade& r) {
                    const std::optional<QDateTime> when = at(r);
                    // A missing time becomes 0 and sorts before later times, so in the book's
                    // newest-first order on "deletedAt" such rows come after the dated ones. A
                    // double holds present-day millisecond counts exactly.
                    return SortValue(when ? double(when->toMSecsSinceEpoch()) : 0.0);
                }};
}

} // namespace

TableColumnDescriptions<DeletedTrade> deletedTradesColumns(bool administrator) {
    DeletedColumn buySell =
        deletedText(tableColumn("buySell", "B/S", 220), [](const DeletedTrade& r) { return r.buySell; });
    // Drops the left alignment that deletedText set, leaving the column without an explicit one.
    buySell.column.alignment.reset();
    // Replaces only the cell; the sort key still comes from the text function above.
    buySell.cell = [](const DeletedTrade& r) { return CellContent::buySellCell(r.buySell); };
    DeletedColumn pl =
        numberColumnDescription<DeletedTrade>(tableColumn("pl", "P/L", 110, true), &AdminOrderRow::pl, 2);
    // This cell replaces the one made by numberColumnDescription, so the 2 decimals must be given
    // again. The column still sorts by the number itself.
    pl.cell = [](const DeletedTrade& r) {
        CellContent cell = CellContent::numberCell(r.pl);
        cell.decimals = 2;
        cell.colorBySign = true;
        cell.fontWeight = 600;
        return cell;
    };
    // The order here is the order of the table. The ids are not always the field names:
    // "deletedBy" shows `actedBy` and "deletedAt" shows `actedAt`. The book names "deletedAt" as
    // its initial sort column, so renaming that id means changing it there too.
    QList<DeletedColumn> columns{
        deletedText(tableColumn("userName", "U. NAME", 120), [](const DeletedTrade& r) { return r.userName; }),
        deletedText(tableColumn("parentUser", "P USER", 120), [](const DeletedTrade& r) { return r.parentUser; }),
        deletedText(tableColumn("exchange", "EXCH", 100), [](const DeletedTrade& r) { return r.exchange; }),
        deletedText(tableColumn("symbol", "SYMBOL", 130), [](const DeletedTrade& r) { return r.symbol; }),
        deletedTime(tableColumn("orderDateTime", "ORDER D/T", 210),
                    [](const DeletedTrade& r) { return std::optional<QDateTime>(r.orderDateTime); }),
        buySell,
        numberColumnDescription<DeletedTrade>(tableColumn("qty", "QTY", 100, true), &AdminOrderRow::qty, std::nullopt),
        numberColumnDescription<DeletedTrade>(tableColumn("lot", "LOT", 80, true), &AdminOrderRow::lot, std::nullopt),
        deletedText(tableColumn("type", "TYPE", 100), [](const DeletedTrade& r) { return r.type; }),
        deletedText(tableColumn("deletedBy", "DELETED BY", 140),
                    [](const DeletedTrade& r) { return deletedOrDash(r.actedBy); }),
        deletedTime(tableColumn("deletedAt", "DELETED D/T", 210), [](const DeletedTrade& r) { return r.actedAt; }),
        deletedText(tableColumn("deleteReason", "REASON", 280),
                    [](const DeletedTrade& r) { return deletedOrDash(r.reason); }),
        pl,
        priceColumnDescription<DeletedTrade>(tableColumn("tradePrice", "T. PRICE", 120, true),
                                             &AdminOrderRow::tradePrice),
        numberColumnDescription<DeletedTrade>(tableColumn("brokerage", "BRK", 100, true), &AdminOrderRow::brokerage, 2),
        priceColumnDescription<DeletedTrade>(tableColumn("ratePrice", "R. PRICE", 120, true),
                                             &AdminOrderRow::ratePrice),
        deletedTime(tableColumn("executionDateTime", "EXECUTION D/T", 210),
                    [](const DeletedTrade& r) { return std::optional<QDateTime>(r.executionDateTime); }),
        deletedText(tableColumn("deviceId", "DEVICE ID", 300),
                    [](const DeletedTrade& r) { return deletedOrDash(r.deviceId); })};
    // Added between the 18 columns above and the two below, so "LOCATION" stands between "DEVICE
    // ID" and "DEVICE". Administrators get 18 + 1 + 2 = 21 columns, other sessions 20.
    if (administrator)
        columns << deletedText(tableColumn("city", "LOCATION", 220),
                               [](const DeletedTrade& r) { return deletedOrDash(r.location); });
    columns << deletedText(tableColumn("device", "DEVICE", 120),
                           [](const DeletedTrade& r) { return deletedOrDash(r.device); });
    DeletedColumn address = deletedText(tableColumn("ipAddress", "IP ADDRESS", 140, true),
                                        [](const DeletedTrade& r) { return deletedOrDash(r.ipAddress); });
    // As with B/S, the helper is used for its text and sorting, and its left alignment is taken
    // off again.
    address.column.alignment.reset();
    columns << address;
    return TableColumnDescriptions<DeletedTrade>(std::move(columns));
}

} // namespace brakenvale
