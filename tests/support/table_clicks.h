#pragma once

#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_table_delegate.h"
#include "tests/support/table_columns.h"

#include <QColor>
#include <QImage>
#include <QTableView>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

// Clicks on a data table's cells as a person makes them: where a cell draws its link or its chip,
// through the window, so that whatever stands over that place takes the click instead.
namespace brakenvale::test {

// Where a person clicks what row `rowKey`'s cell in column `columnId` draws, in the table's
// viewport: the middle of a link cell's text; for a cell that paints itself, a point on the first
// letters of its first line of ink (a name above its small print, a chip's text). None when the
// row or the column is not shown, or the cell draws nothing.
inline std::optional<QPoint> drawnPoint(ViewDataTable& table, const QString& rowKey, const QString& columnId) {
    const int row = table.model().displayRowOfKey(rowKey);
    const int column = columnWithId(table.model().columns(), columnId);
    if (row < 0 || column < 0)
        return std::nullopt;
    QTableView& view = table.view();
    const QModelIndex index = table.model().index(row, column);
    const QRect cell = view.visualRect(index);
    if (const auto* delegate = qobject_cast<const ViewTableDelegate*>(view.itemDelegateForIndex(index))) {
        const QRectF link = delegate->linkRect(index, cell);
        if (!link.isEmpty())
            return link.center().toPoint();
    }
    const QImage picture = view.viewport()->grab(cell).toImage().scaled(cell.size());
    const QColor ground = picture.pixelColor(1, 1);
    const auto inked = [&](int x, int y) {
        const QColor c = picture.pixelColor(x, y);
        return std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                   std::abs(c.blue() - ground.blue()) >
               120;
    };
    const auto inkedRow = [&](int y) {
        for (int x = 0; x < picture.width(); ++x)
            if (inked(x, y))
                return true;
        return false;
    };
    int top = 0;
    while (top < picture.height() - 1 && !inkedRow(top))
        ++top;
    int bottom = top;
    while (bottom < picture.height() - 1 && inkedRow(bottom + 1))
        ++bottom;
    if (!inkedRow(top))
        return std::nullopt;
    int left = 0;
    for (int y = top; y <= bottom; ++y) {
        int x = 0;
        while (x < picture.width() && !inked(x, y))
            ++x;
        left = y == top ? x : std::min(left, x);
    }
    return cell.topLeft() + QPoint(left + 3, (top + bottom) / 2);
}

// A left click at `at` in the table's viewport, sent to the window; fails when something else
// stands over that place.
inline void clickInTable(ViewDataTable& table, const QPoint& at) {
    QWidget* viewport = table.view().viewport();
    QWidget* top = viewport->window();
    const QPoint inWindow = viewport->mapTo(top, at);
    ASSERT_EQ(top->childAt(inWindow), viewport) << "something covers the cell at " << at.x() << "," << at.y();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, inWindow);
}

// A left click on what row `rowKey`'s cell in column `columnId` draws (`drawnPoint`).
inline void clickDrawn(ViewDataTable& table, const QString& rowKey, const QString& columnId) {
    const std::optional<QPoint> at = drawnPoint(table, rowKey, columnId);
    ASSERT_TRUE(at) << "nothing drawn in " << columnId.toStdString() << " of " << rowKey.toStdString();
    clickInTable(table, *at);
}

} // namespace brakenvale::test
