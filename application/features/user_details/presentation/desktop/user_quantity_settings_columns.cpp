/*
 * Builds the columns of the quantity settings table from a snapshot of the inputs: a painted tick
 * box, the symbol, and limit columns chosen by the mode. Since the ticked rows are part of that
 * snapshot, a change of selection shows only after the columns are described anew. Taps go back to
 * the caller through setSelected.
 */
#include "features/user_details/presentation/desktop/user_quantity_settings_columns.h"

#include "core/widgets/desktop/table/table_selection_checkbox.h"

#include <memory>

namespace brakenvale {
namespace {

using QuantityRow = UserQuantitySetting;
using QuantityColumn = TableColumnDescription<QuantityRow>;
using Mode = UserQuantitySettingDisplayMode;

// A limit of the row, shown as a number and sorted by it.
QuantityColumn limitColumn(const char* id, const char* label, std::function<qint64(const QuantityRow&)> value) {
    // Both functions hold their own copy of value, so shown number and sort key come from the same
    // source. The key stays a qint64; only the cell converts to double.
    return {.column = tableColumn(id, label, 140, true),
            .cell = [value](const QuantityRow& row) { return CellContent::numberCell(double(value(row))); },
            .sortKey = [value](const QuantityRow& row) { return SortValue(value(row)); }};
}

} // namespace

TableColumnDescriptions<UserQuantitySetting> userQuantitySettingsColumns(UserQuantitySettingsColumnInputs inputs) {
    // Shared by the tick cells and their tap handlers, which keep it alive after this function
    // returns.
    const auto in = std::make_shared<const UserQuantitySettingsColumnInputs>(std::move(inputs));
    QuantityColumn tick{.column = tableColumn("checkbox", "", 48),
                        .cell =
                            [in](const QuantityRow& row) {
                                const bool checked = in->chosen.contains(row.id);
                                CellContent c = CellContent::customCell(
                                    [checked](QPainter& p, const QRectF& cell, bool dark) {
                                        TableSelectionCheckbox::paint(p, cell, checked ? 1 : 0, dark);
                                    },
                                    checked ? QStringLiteral("checked") : QString());
                                const QString id = row.id;
                                // Sends the opposite of the state this cell was built with: with A
                                // in chosen, a tap on A sends false and a tap on B sends true.
                                // Without setSelected the tap does nothing.
                                c.onTapAt = [in, id, checked](QPointF, QSizeF) {
                                    if (in->setSelected)
                                        in->setSelected(id, !checked);
                                };
                                return c;
                            },
                        .exported = false};
    tick.column.sortable = false;
    tick.column.headerContent = in->selectAll;
    QList<QuantityColumn> out{
        tick,
        {.column = tableColumn("symbol", "Symbol", 200),
         .cell = [](const QuantityRow& row) { return CellContent::textCell(row.displaySymbol()); },
         .sortKey = [](const QuantityRow& row) { return SortValue(row.displaySymbol()); }}};
    if (in->mode == Mode::mixed) {
        out.append({.column = tableColumn("type", "Type", 120),
                    .cell =
                        [](const QuantityRow& row) {
                            return CellContent::textCell(row.isQuantityRow() ? QStringLiteral("QUANTITY")
                                                                             : QStringLiteral("LOT"));
                        },
                    .sortKey = [](const QuantityRow& row) { return SortValue(row.type); }});
        // Each row supplies the limit of its own kind: a quantity row with breakQuantity 50 shows
        // 50, a lot row with breakUpLot 2 shows 2. Sorting compares these bare numbers across both
        // kinds.
        out.append(limitColumn("breakup", "Breakup", [](const QuantityRow& row) {
            return row.isQuantityRow() ? row.breakQuantity : row.breakUpLot;
        }));
        out.append(limitColumn(
            "max", "Max", [](const QuantityRow& row) { return row.isQuantityRow() ? row.quantityMax : row.lotMax; }));
    } else if (in->mode == Mode::quantity) {
        out.append(limitColumn("maxQty", "Max Qty", [](const QuantityRow& row) { return row.quantityMax; }));
        out.append(limitColumn("breakupQty", "Breakup Qty", [](const QuantityRow& row) { return row.breakQuantity; }));
    } else {
        // The unknown mode also ends here, so a table without rows still has the lot headings.
        out.append(limitColumn("maxLot", "Max Lot", [](const QuantityRow& row) { return row.lotMax; }));
        out.append(limitColumn("breakupLot", "Breakup Lot", [](const QuantityRow& row) { return row.breakUpLot; }));
    }
    return TableColumnDescriptions<QuantityRow>(std::move(out));
}

} // namespace brakenvale
