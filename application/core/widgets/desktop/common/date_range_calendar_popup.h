#pragma once

#include "core/widgets/desktop/common/date_range_selection.h"

#include <QDate>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace brakenvale {

struct DateRangeCalendarPopupOptions {
    std::optional<QDate> initialStart{};
    std::optional<QDate> initialEnd{};
    bool defaultToToday = false;
    bool currentAndLastWeekOnly = false;
    std::optional<QDate> lastDate{};
    QDate today{};
};

// The calendar of the date range field: a start tap and an end tap, limited to days up to
// today (and to the week window or a last date when asked). The completed range is reported
// through `rangeSelected` right after the tap has been handled.
class DateRangeCalendarPopup : public QWidget {
    Q_OBJECT

public:
    using Options = DateRangeCalendarPopupOptions;

    explicit DateRangeCalendarPopup(const Options& options, QWidget* parent = nullptr);

    QDate displayedMonth() const { return m_month; }
    const DateRangeSelection& selection() const { return m_selection; }
    QString hint() const;

Q_SIGNALS:
    void rangeSelected(DateRange range);

private:
    void tap(QDate day);
    void showMonth(QDate month);
    void rebuild();

    DateRangeLimits m_limits;
    DateRangeSelection m_selection;
    QDate m_month;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
};

} // namespace brakenvale
