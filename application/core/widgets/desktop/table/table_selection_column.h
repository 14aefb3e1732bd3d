#pragma once
// A selection column of a column description: a tick box per row and one for all in the header,
// on screen only. The screen keeps the selection; the column reads and changes it through the
// functions given (none: the boxes stay empty, a tap does nothing).
#include "core/widgets/desktop/table/table_column_description.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"

#include <QPainter>

#include <functional>

namespace brakenvale {

template <class Row>
struct TableSelectionColumnInput {
    std::function<bool(const Row&)> ticked{};
    std::function<void(const Row&)> toggle{};
    std::function<bool()> allTicked{};
    std::function<void()> toggleAll{};
};

// The column `id`, 56 wide and centred, that no sort and no export reads.
template <class Row>
TableColumnDescription<Row> tableSelectionColumn(const char* id, TableSelectionColumnInput<Row> input) {
    ViewTableColumn column{.id = QString::fromLatin1(id), .label = QString(), .width = 56, .sortable = false};
    column.alignment = Qt::AlignCenter;
    HeaderContent all;
    all.paint = [ticked = input.allTicked](QPainter& p, const QRectF& cell, bool dark) {
        TableSelectionCheckbox::paint(p, cell, ticked && ticked() ? 1.0 : 0.0, dark);
    };
    all.onTap = [toggleAll = input.toggleAll] {
        if (toggleAll)
            toggleAll();
    };
    column.headerContent = all;
    return {.column = std::move(column),
            .cell =
                [ticked = input.ticked, toggle = input.toggle](const Row& r) {
                    const bool checked = ticked && ticked(r);
                    CellContent box = CellContent::customCell(
                        [checked](QPainter& p, const QRectF& area, bool dark) {
                            TableSelectionCheckbox::paint(p, area, checked ? 1.0 : 0.0, dark);
                        },
                        checked ? QStringLiteral("\u2611") : QStringLiteral("\u2610"));
                    box.onTapAt = [toggle, r](QPointF, QSizeF) {
                        if (toggle)
                            toggle(r);
                    };
                    return box;
                },
            .exported = false};
}

// A selection column whose boxes are their rows': a tap on a box is the row's tap (the screen's
// row tap ticks it), so the input's `toggle` is not read. The header's box is as above.
template <class Row>
TableColumnDescription<Row> tableRowSelectionColumn(const char* id, TableSelectionColumnInput<Row> input) {
    input.toggle = nullptr;
    TableColumnDescription<Row> out = tableSelectionColumn<Row>(id, std::move(input));
    out.cell = [box = std::move(out.cell)](const Row& r) {
        CellContent cell = box(r);
        cell.onTapAt = nullptr;
        return cell;
    };
    return out;
}

} // namespace brakenvale
