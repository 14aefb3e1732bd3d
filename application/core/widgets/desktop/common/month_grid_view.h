#pragma once

#include "core/widgets/desktop/common/calendar_day_cell.h"
#include "core/widgets/desktop/common/month_grid.h"

#include <QDate>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

namespace brakenvale {

struct MonthGridViewOptions {
    // Any day of the month on view.
    QDate month{};
    QSize cellSize{};
    // Each day cell is named this prefix and its ISO date, so tests find a day.
    QString namePrefix{};
    // The gap between two weeks; the days of a week touch.
    int rowSpacing = 0;
    // The look of each cell (clickable as the look says); the calendar decides, the grid draws.
    std::function<CalendarDayCell::Look(const MonthGrid::Cell&)> look;
    // When given, a header for each weekday column (0 is Sunday) in the grid's first row, so the
    // letters share the columns of the days.
    std::function<QWidget*(int column)> weekdayHeader{};
};

// The month grid of every calendar control: the weeks of `MonthGrid` laid out Sunday first, one
// `CalendarDayCell` per day. A click on a clickable day is reported through `dayClicked`.
class MonthGridView : public QWidget {
    Q_OBJECT

public:
    using Options = MonthGridViewOptions;

    explicit MonthGridView(const Options& options, QWidget* parent = nullptr);

    QDate month() const { return m_month; }

Q_SIGNALS:
    void dayClicked(QDate date);

private:
    QDate m_month;
};

} // namespace brakenvale
