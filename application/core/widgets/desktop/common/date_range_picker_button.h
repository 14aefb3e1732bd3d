#pragma once

#include "core/utils/date_filter_defaults.h"
#include "core/widgets/desktop/common/anchored_popup.h"
#include "core/widgets/desktop/common/picker_clock.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace brakenvale {

struct DateRangePickerButtonOptions {
    std::optional<DateRange> selectedRange{};
    double width = 170;
    double height = 38;
    bool defaultToToday = false;
    std::optional<DateRange> defaultRange{};
    bool currentAndLastWeekOnly = false;
    std::optional<QDate> lastDate{};
    TodayFn today = localToday;
};

// The date-range field of the filter bars. It shows the range in effect (the owner's, else the
// default); a click opens the range calendar below it. A completed choice is reported through
// `rangeSelected`, clamped to the field's limits; a default range is reported once, after the
// field is first shown, while the owner holds none. A Tab stop wearing the focus ring: Space,
// Enter or Down opens the calendar holding the keyboard, and the field has the keyboard back
// when the calendar closes.
class DateRangePickerButton : public QWidget {
    Q_OBJECT

public:
    using Options = DateRangePickerButtonOptions;

    explicit DateRangePickerButton(Options options, QWidget* parent = nullptr);
    ~DateRangePickerButton() override;

    // The owner's range changed (the field's new parameters).
    void setSelectedRange(std::optional<DateRange> range);

    std::optional<DateRange> effectiveRange() const;
    QString valueText() const;
    bool isOpen() const { return m_popup != nullptr; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void rangeSelected(DateRange range);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Whether the keyboard is inside the open calendar.
    bool calendarHoldsKeys() const;
    void applyDefault();
    void open();
    void close();
    void report(DateRange range);

    Options m_options;
    bool m_defaultApplied = false;
    QPointer<AnchoredPopup> m_popup;
};

} // namespace brakenvale
