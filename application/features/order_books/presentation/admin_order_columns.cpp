/*
 * Builds the column descriptions of a table of acted-on orders, keeping a column's cell and sort
 * key side by side. Plain text columns go through adminText; times, numbers and prices get a typed
 * cell and a sort key of their own, the key being the raw value rather than its formatted text.
 * The caller's labels head the last three columns and may name a document, in which case the
 * finished list passes through staffDocumentLayout before it is wrapped and returned. The lambdas
 * read nothing but the row they are given.
 */
#include "features/order_books/presentation/admin_order_columns.h"

#include "core/widgets/desktop/table/staff_document_layout.h"

#include <cmath>

namespace brakenvale {
namespace {

using AdminColumn = TableColumnDescription<AdminOrderRow>;

AdminColumn adminText(ViewTableColumn column, std::function<QString(const AdminOrderRow&)> text) {
    return textColumnDescription<AdminOrderRow>(std::move(column), std::move(text));
}

// Tests for the empty string alone: a text of spaces is shown as it stands.
QString adminOrDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("-") : text;
}

} // namespace

TableColumnDescriptions<AdminOrderRow> adminOrderColumns(const AdminOrderActionLabels& labels) {
    AdminColumn buySell =
        adminText(tableColumn("buySell", "B/S", 120), [](const AdminOrderRow& r) { return r.buySell.toUpper(); });
    // Swaps the cell alone; what adminText set from the upper-cased text stays with the column. It
    // has to come before the list below, which copies buySell.
    buySell.cell = [](const AdminOrderRow& r) { return CellContent::buySellCell(r.buySell); };
    QList<AdminColumn> columns{
        adminText(tableColumn("userName", "U.NAME", 100), [](const AdminOrderRow& r) { return r.userName; }),
        adminText(tableColumn("parentUser", "P.USER", 100), [](const AdminOrderRow& r) { return r.parentUser; }),
        adminText(tableColumn("exchange", "EXCH", 70), [](const AdminOrderRow& r) { return r.exchange; }),
        adminText(tableColumn("symbol", "SYMBOL", 120), [](const AdminOrderRow& r) { return r.symbol; }),
        // The times read as in every other book (one date-time cell, its 12-hour clock), as wide
        // as theirs, so that the whole of each shows.
        {.column = tableColumn("orderDateTime", "ORDER D/T", 200),
         .cell = [](const AdminOrderRow& r) { return CellContent::dateTimeCell(r.orderDateTime); },
         .sortKey = [](const AdminOrderRow& r) { return SortValue(double(r.orderDateTime.toMSecsSinceEpoch())); }},
        buySell,
        // The size without a sign, as every book shows it: B/S beside it tells the side.
        {.column = tableColumn("qty", "QTY", 80, true),
         .cell = [](const AdminOrderRow& r) { return CellContent::numberCell(std::abs(r.qty)); },
         .sortKey = [](const AdminOrderRow& r) { return SortValue(std::abs(r.qty)); }},
        {.column = tableColumn("lot", "LOT", 70, true),
         .cell = [](const AdminOrderRow& r) { return CellContent::numberCell(std::abs(r.lot)); },
         .sortKey = [](const AdminOrderRow& r) { return SortValue(std::abs(r.lot)); }},
        {.column = tableColumn("tradePrice", "PRICE", 100, true),
         .cell = [](const AdminOrderRow& r) { return CellContent::priceCell(r.tradePrice); },
         .sortKey = [](const AdminOrderRow& r) { return SortValue(r.tradePrice); }},
        adminText(tableColumn("reason", labels.reason, 180),
                  [](const AdminOrderRow& r) { return adminOrDash(r.reason); }),
        adminText(tableColumn("actedBy", labels.by, 110),
                  [](const AdminOrderRow& r) { return adminOrDash(r.actedBy); }),
        {.column = tableColumn("actedAt", labels.at, 200),
         .cell =
             [](const AdminOrderRow& r) {
                 // actedAt may be absent. The cell is then "-", while the sort key is a default
                 // SortValue, so the dash itself is not sorted among the times.
                 return r.actedAt ? CellContent::dateTimeCell(*r.actedAt) : CellContent::textCell(QStringLiteral("-"));
             },
         .sortKey = [](const AdminOrderRow& r) { return r.actedAt ? SortValue(*r.actedAt) : SortValue(); }},
    };
    // A null document leaves the order and widths written above as they are.
    if (labels.document)
        columns = staffDocumentLayout(std::move(columns), QString::fromLatin1(labels.document));
    return TableColumnDescriptions<AdminOrderRow>(std::move(columns));
}

} // namespace brakenvale
