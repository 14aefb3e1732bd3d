/*
 * Describes the columns of the trade SL/limit table, each with a function for its cell and, apart
 * from the tick, one for its sort value. Small builders cover the plain text columns, and the
 * others are written out in full. The table's order is the order of the list. Whether a row is
 * ticked isn't stored here: the caller's function is asked each time a tick cell is made.
 */
#include "features/operations/presentation/desktop/external_setting_columns.h"

#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "features/operations/presentation/desktop/external_setting_page.h"

#include <QPainter>

namespace brakenvale::operations {

namespace {

using Row = ExternalSettingBulkOrder;
using TradeColumn = TableColumnDescription<Row>;

ViewTableColumn esColumn(const char* id, const char* label, double width, bool numeric = false) {
    ViewTableColumn column;
    column.id = QLatin1String(id);
    column.label = QLatin1String(label);
    column.width = width;
    column.numeric = numeric;
    return column;
}

// One pointer to a member serves both the cell and the sort value, so a column can't show one
// field and sort by another.
TradeColumn esText(const char* id, const char* label, double width, QString Row::*field) {
    return {.column = esColumn(id, label, width),
            .cell = [field](const Row& r) { return CellContent::textCell(r.*field); },
            .sortKey = [field](const Row& r) { return SortValue(r.*field); }};
}

} // namespace

QRectF externalSettingTickBoxIn(const QRectF& cell) {
    // Takes half the box off the cell's centre both ways. The size is fixed, so in a cell smaller
    // than the box the result reaches past its edges.
    return QRectF(cell.center().x() - TableSelectionCheckbox::kSize / 2,
                  cell.center().y() - TableSelectionCheckbox::kSize / 2, TableSelectionCheckbox::kSize,
                  TableSelectionCheckbox::kSize);
}

TableColumnDescriptions<Row> externalSettingTradeColumns(std::function<bool(const Row&)> isTicked,
                                                         HeaderContent tickAll) {
    ViewTableColumn tick = esColumn("checkbox", "", 50);
    // The settings must be made before the column is moved into its description below.
    tick.sortable = false;
    tick.headerContent = std::move(tickAll);
    return TableColumnDescriptions<Row>(
        {TradeColumn{.column = std::move(tick),
                     .cell =
                         [isTicked](const Row& r) {
                             // The function may be empty, as it is by default, and calling an
                             // empty std::function throws. It is therefore tested first, and every
                             // row then counts as not ticked.
                             const bool on = isTicked && isTicked(r);
                             // The painter keeps its own copy of the tick, so painting later needs
                             // neither the row nor isTicked. A tick that changes shows only once
                             // the cell is made again.
                             CellContent cell = CellContent::customCell(
                                 [on](QPainter& p, const QRectF& rect, bool dark) {
                                     TableSelectionCheckbox::paint(p, externalSettingTickBoxIn(rect), on ? 1.0 : 0.0,
                                                                   dark);
                                 },
                                 on ? QStringLiteral("Selected") : QString());
                             // Puts the tick into the cell as a plain number too, since two
                             // painting functions can't be compared with each other.
                             cell.look = on ? 1 : 0;
                             return cell;
                         },
                     .exported = false},
         esText("exchange", "EXCHANGE", 120, &Row::exchange),
         TradeColumn{.column = esColumn("symbol", "SYMBOL", 200),
                     .cell = [](const Row& r) { return CellContent::textCell(r.displaySymbol()); },
                     .sortKey = [](const Row& r) { return SortValue(r.displaySymbol()); }},
         TradeColumn{.column = esColumn("tradeSlLimit", "TRADE SL/LIMIT (%)", 180, true),
                     .cell =
                         [](const Row& r) {
                             // The text is for display only. Sorting uses the value itself, as
                             // text would put "10.0" before "2.0".
                             CellContent cell = CellContent::textCell(tradeSlLimitText(r.tradeSlLimit));
                             cell.alignment = Qt::AlignRight | Qt::AlignVCenter;
                             return cell;
                         },
                     .sortKey = [](const Row& r) { return SortValue(r.tradeSlLimit); }},
         esText("updatedOn", "UPDATED ON", 250, &Row::updatedOn),
         esText("updatedBy", "UPDATED BY", 150, &Row::updatedBy)});
}

} // namespace brakenvale::operations
