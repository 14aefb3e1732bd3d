#pragma once

#include "core/widgets/desktop/common/anchored_popup.h"
#include "core/widgets/desktop/common/picker_clock.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace brakenvale {


struct AppDatePickerOptions {
    QString label{};
    std::optional<QDate> selectedDate{};
    // Field width; infinity fills the row.
    double width = 180;
    double height = 35;
    std::optional<QDate> firstDate{};
    std::optional<QDate> lastDate{};
    bool startAtCurrentMonth = false;
    TodayFn today = localToday;
};

// A compact date field; a click, or Space, Enter or Down while it has the keyboard (Tab reaches it
// as any field), opens a month calendar below it in the window's overlay. A
// picked day is reported through `dateSelected` (local midnight of that day) and closes the
// calendar; the field shows a new date only when the owner sets it.
// The keyboard stays on the field while the calendar is open and moves a marked day in it: Left and
// Right a day, Up and Down a week, Page Up and Page Down a month (the calendar turning with it,
// within the first and last dates); Enter or Space picks the marked day, Escape closes the
// calendar with nothing picked.
class AppDatePicker : public QWidget {
    Q_OBJECT

public:
    using Options = AppDatePickerOptions;

    explicit AppDatePicker(Options options, QWidget* parent = nullptr);
    ~AppDatePicker() override;

    void setSelectedDate(std::optional<QDate> date);
    std::optional<QDate> selectedDate() const { return m_options.selectedDate; }

    // Open from the first click until the closing fade has finished.
    bool isOpen() const { return m_popup != nullptr; }
    QDate viewMonth() const { return m_viewMonth; }
    // The day the keyboard marks in the open calendar.
    QDate activeDay() const { return m_activeDay; }
    QRect fieldRect() const;
    QString fieldText() const;

    // The rules of the calendar, free of widgets.
    static QDate openingMonth(const Options& options, QDate today);
    static QDate clampViewMonthToRange(QDate month, std::optional<QDate> first, std::optional<QDate> last);
    static bool isSelectable(QDate day, std::optional<QDate> first, std::optional<QDate> last);
    static bool canGoPreviousMonth(QDate month, std::optional<QDate> first);
    static bool canGoNextMonth(QDate month, std::optional<QDate> last);
    // "March 25": the full month name and the year without its first two digits.
    static QString monthTitle(QDate month);

    QSize sizeHint() const override;

Q_SIGNALS:
    void dateSelected(QDate date);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void toggle();
    void open();
    void close();
    void moveMonth(int delta);
    // Marks `day` (held within the first and last dates), turning the calendar to its month.
    void moveActiveDay(QDate day);
    // `day`, or the first or last date it lies beyond.
    QDate heldInRange(QDate day) const;
    // Handles a key of the open calendar; false for a key it leaves to the field.
    bool calendarKey(const QKeyEvent* event);
    QWidget* buildCalendar();
    void rebuildCalendar();
    int labelHeight() const;

    Options m_options;
    QDate m_viewMonth;
    QDate m_activeDay;
    QPointer<AnchoredPopup> m_popup;
    QPointer<QWidget> m_panel;
};

} // namespace brakenvale
