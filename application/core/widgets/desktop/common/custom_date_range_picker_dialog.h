#pragma once

#include "core/utils/date_filter_defaults.h"
#include "core/widgets/desktop/common/date_range_selection.h"

#include <QCoroTask>
#include <QDate>
#include <QWidget>

#include <chrono>
#include <optional>

namespace brakenvale {

struct CustomDateRangePickerDialogOptions {
    // The day the dialog opens on; empty means today in India time.
    QDate today{};
    std::chrono::milliseconds closeDelay{100};
};

// A modal calendar over the whole window in which the user picks any range, without limits.
// The second tap completes the range and, after a short pause, closes the dialog; a click on
// the dimmed background closes it with nothing. `finished` fires exactly once, also when the
// window goes away first. It closes with the screen that opened it.
class CustomDateRangePickerDialog : public QWidget {
    Q_OBJECT

public:
    using Options = CustomDateRangePickerDialogOptions;

    // Opens the dialog in `context`'s window and completes with the chosen range, or none.
    static QCoro::Task<std::optional<DateRange>> show(QWidget* context, Options options = {});
    // The same without awaiting: the dialog, whose `finished` carries the outcome.
    static CustomDateRangePickerDialog* open(QWidget* context, Options options = {});

    ~CustomDateRangePickerDialog() override;

    QDate displayedMonth() const { return m_month; }
    const DateRangeSelection& selection() const { return m_selection; }
    QWidget* box() const { return m_box; }

Q_SIGNALS:
    void finished(std::optional<DateRange> range);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CustomDateRangePickerDialog(QDate today, std::chrono::milliseconds closeDelay);
    void tap(QDate day);
    void showMonth(QDate month);
    void rebuild();
    void finish(std::optional<DateRange> range);

    QDate m_month;
    DateRangeSelection m_selection;
    std::chrono::milliseconds m_closeDelay;
    QWidget* m_box = nullptr;
    QWidget* m_content = nullptr;
    bool m_finished = false;
};

} // namespace brakenvale
