/*
 * Builds whole Sunday-first weeks around a month, with the row count setting how many days are
 * listed.
 */
#include "core/widgets/desktop/common/month_grid.h"

namespace brakenvale {

int MonthGrid::rows(int year, int month) {
    const QDate first(year, month, 1);
    const int offset = first.dayOfWeek() % 7; // Sunday = 0
    // Adding 6 rounds up: 31 days from a Saturday give (6 + 31 + 6) / 7 = 6 rows.
    return (offset + first.daysInMonth() + 6) / 7;
}

QList<MonthGrid::Cell> MonthGrid::cells(int year, int month) {
    const QDate first(year, month, 1);
    const int offset = first.dayOfWeek() % 7;
    QList<Cell> out;
    const int count = rows(year, month) * 7;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Negative steps reach back into the previous month.
        const QDate date = first.addDays(i - offset);
        out.append({date, date.month() == month && date.year() == year});
    }
    return out;
}

} // namespace brakenvale
