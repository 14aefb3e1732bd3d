#pragma once

#include <QDate>
#include <QList>

namespace brakenvale {

// The month grids of every calendar control: weeks start on Sunday; the leading cells are the
// last days of the previous month, the trailing ones the first days of the next, so a month
// takes four to six rows of seven days.
struct MonthGrid {
    struct Cell {
        QDate date{};
        bool inMonth = false;
    };

    static QList<Cell> cells(int year, int month);
    static int rows(int year, int month);
    static QDate firstOfMonth(QDate date) { return {date.year(), date.month(), 1}; }
    static bool isWeekend(QDate date) { return date.dayOfWeek() >= 6; }
};

} // namespace brakenvale
