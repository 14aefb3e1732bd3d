/*
 * Lays out one month as a seven-column grid of day cells, once, in the constructor. The dates come
 * from MonthGrid, the look of each from the caller's function, and clicks are passed on as
 * dayClicked.
 */
#include "core/widgets/desktop/common/month_grid_view.h"

#include <QGridLayout>

namespace brakenvale {

MonthGridView::MonthGridView(const Options& options, QWidget* parent)
    : QWidget(parent), m_month(MonthGrid::firstOfMonth(options.month)) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(options.rowSpacing);
    int firstWeekRow = 0;
    if (options.weekdayHeader) {
        for (int column = 0; column < 7; ++column)
            grid->addWidget(options.weekdayHeader(column), 0, column);
        firstWeekRow = 1;
    }
    const auto cells = MonthGrid::cells(m_month.year(), m_month.month());
    for (int i = 0; i < cells.size(); ++i) {
        const auto& cell = cells.at(i);
        // The look function is called for each cell without a check, so it must be set.
        auto* day = new CalendarDayCell(cell.date, options.cellSize, options.look(cell));
        day->setObjectName(options.namePrefix + cell.date.toString(Qt::ISODate));
        connect(day, &CalendarDayCell::clicked, this, &MonthGridView::dayClicked);
        // With a header, cell 8 lands in row 1 + 8 / 7 = 2, column 1.
        grid->addWidget(day, firstWeekRow + i / 7, i % 7);
    }
}

} // namespace brakenvale
