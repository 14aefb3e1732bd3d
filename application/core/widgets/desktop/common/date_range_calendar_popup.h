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
// through `rangeSelected` right after the tap has been handled. Holding the keyboard, the arrows
// move a day mark (a day or a week; Page Up and Page Down a month) over the days that may be
// chosen, Enter or Space taps the marked day and Escape asks to close.
class DateRangeCalendarPopup : public QWidget {
    Q_OBJECT

public:
    using Options = DateRangeCalendarPopupOptions;

    explicit DateRangeCalendarPopup(const Options& options, QWidget* parent = nullptr);

    QDate displayedMonth() const { return m_month; }
    const DateRangeSelection& selection() const { return m_selection; }
    QString hint() const;
    // The day the keys stand on.
    QDate keyedDay() const { return m_keyed; }

Q_SIGNALS:
    void rangeSelected(DateRange range);
    void dismissRequested();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void moveKeyedDay(QDate to);
    void tap(QDate day);
    void showMonth(QDate month);
    void rebuild();

    DateRangeLimits m_limits;
    DateRangeSelection m_selection;
    QDate m_month;
    QDate m_keyed;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
};

} // namespace brakenvale
