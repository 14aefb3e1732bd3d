/*
 * Lays a modal calendar over a window, lets the user tap out a date range and reports it, or
 * nothing, through one signal. `open` mounts the dialog on the window's overlay and ties it to the
 * widget that asked for it; `show` does the same and awaits the signal. A tap or a month change
 * alters `m_selection` or `m_month`, and `rebuild` then makes the whole calendar anew from those
 * two. The dialog ends through `finish` or, when it is destroyed first, through the destructor,
 * and `m_finished` keeps the two from both reporting.
 */
#include "core/widgets/desktop/common/custom_date_range_picker_dialog.h"

#include "core/themes/theme_colors.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/calendar_chevron.h"
#include "core/widgets/desktop/common/calendar_day_cell.h"
#include "core/widgets/desktop/common/month_grid.h"
#include "core/widgets/desktop/common/month_grid_view.h"
#include "core/widgets/desktop/common/overlay_host.h"
#include "core/widgets/desktop/common/picker_clock.h"
#include "core/widgets/desktop/common/rounded_fill.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/common/window_context.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

namespace wt = widget_tokens;

namespace {

constexpr int kBoxWidth = 330;

// The white box; presses inside it never reach the barrier.
class DialogBox : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(wt::white());
        p.drawRoundedRect(QRectF(rect()), 16, 16);
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

} // namespace

CustomDateRangePickerDialog* CustomDateRangePickerDialog::open(QWidget* context, Options options) {
    // An invalid `today`, which is the default, is replaced by the current day from `localToday`.
    auto* dialog =
        new CustomDateRangePickerDialog(options.today.isValid() ? options.today : localToday(), options.closeDelay);
    OverlayHost* overlay = WindowContext::of(context)->overlay();
    overlay->insert(dialog, true);
    // The calendar goes with the screen that opened it (its page closed under it, or its session
    // ended); it answers none once it is gone, when nothing of that screen is left to hear it.
    // The host is held from here: while its window is taken down no context is looked up again.
    QObject::connect(context, &QObject::destroyed, dialog, [dialog, host = QPointer<OverlayHost>(overlay)] {
        if (host && host->isMounted(dialog))
            host->remove(dialog);
        else
            dialog->deleteLater();
    });
    // Centres the box at once; the handler ignores its argument, so null will do.
    dialog->resizeEvent(nullptr);
    dialog->setFocus();
    return dialog;
}

QCoro::Task<std::optional<DateRange>> CustomDateRangePickerDialog::show(QWidget* context, Options options) {
    QPointer<CustomDateRangePickerDialog> dialog = open(context, options);
    // The result is empty both for a click on the background and for a dialog destroyed before a
    // range was chosen.
    const auto outcome = co_await qCoro(dialog.data(), &CustomDateRangePickerDialog::finished);
    if (!outcome)
        co_return std::nullopt;
    co_return *outcome;
}

CustomDateRangePickerDialog::CustomDateRangePickerDialog(QDate today, std::chrono::milliseconds closeDelay)
    : m_month(MonthGrid::firstOfMonth(today)), m_closeDelay(closeDelay) {
    setObjectName(QStringLiteral("custom_date_range_picker_dialog"));
    m_box = new DialogBox;
    m_box->setParent(this);
    m_box->setObjectName(QStringLiteral("custom_date_range_box"));
    auto* layout = new QVBoxLayout(m_box);
    layout->setContentsMargins(16, 12, 16, 14);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The box takes its size from its layout only once shown; keep it centred whenever it does.
    m_box->installEventFilter(this);
    // Comes last because `rebuild` adds its content to the layout of `m_box` and measures it.
    rebuild();
}

// Covers a dialog destroyed without `finish`, so that a listener still gets an answer. After
// `finish` the flag is set and nothing is sent a second time.
CustomDateRangePickerDialog::~CustomDateRangePickerDialog() {
    if (!m_finished) {
        m_finished = true;
        Q_EMIT finished(std::nullopt);
    }
}

void CustomDateRangePickerDialog::finish(std::optional<DateRange> range) {
    if (m_finished)
        return;
    // Set before the signal goes out, so a listener that leads back here, or a close timer still
    // running, finds the work done. If the background is clicked within the pause after a
    // completed range, the click's empty answer stands and the timer's call returns early.
    m_finished = true;
    Q_EMIT finished(range);
    if (auto* host = WindowContext::of(this)->overlay(); host->isMounted(this))
        host->remove(this);
    else
        deleteLater();
}

// Accepting the press keeps it from travelling on to the parent widget. The box is a child, so its
// geometry and the event position share the same coordinates.
void CustomDateRangePickerDialog::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (!m_box->geometry().contains(event->position().toPoint()))
        finish(std::nullopt);
}

void CustomDateRangePickerDialog::resizeEvent(QResizeEvent*) {
    m_box->move((width() - m_box->width()) / 2, (height() - m_box->height()) / 2);
}

bool CustomDateRangePickerDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_box && event->type() == QEvent::Resize)
        resizeEvent(nullptr);
    // The event is only observed: returning false lets the box handle its own resize.
    return false;
}

void CustomDateRangePickerDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), withOpacity(wt::black(), 0.5));
}

void CustomDateRangePickerDialog::tap(QDate day) {
    const auto completed = m_selection.tap(day);
    // Runs for a tap that completes nothing too, so that the first day is marked while the second
    // is awaited.
    rebuild();
    if (!completed)
        return;
    // Taps during the pause move the marks but not the range returned.
    QTimer::singleShot(m_closeDelay, this, [this, range = *completed] { finish(range); });
}

void CustomDateRangePickerDialog::showMonth(QDate month) {
    m_month = MonthGrid::firstOfMonth(month);
    rebuild();
}

void CustomDateRangePickerDialog::rebuild() {
    // The call may come from a click on a chevron or day inside this very content, so the old
    // widgets are hidden and detached now but deleted only once control is back in the event loop.
    // Deleting them here would destroy the sender in the middle of its signal.
    if (m_content) {
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = new QWidget;
    // The box's side margins of 16 each are taken off: 330 - 32 = 298.
    m_content->setFixedWidth(kBoxWidth - 32);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* prev = new CalendarChevron(QStringLiteral("chevron_left"), 28, wt::navy(), true);
    prev->setObjectName(QStringLiteral("custom_range_previous"));
    auto* next = new CalendarChevron(QStringLiteral("chevron_right"), 28, wt::navy(), true);
    next->setObjectName(QStringLiteral("custom_range_next"));
    // `m_month` is always the first of a month, so stepping never has to shorten a day: 1 January
    // 2025 becomes 1 December 2024.
    connect(prev, &CalendarChevron::clicked, this, [this] { showMonth(m_month.addMonths(-1)); });
    connect(next, &CalendarChevron::clicked, this, [this] { showMonth(m_month.addMonths(1)); });
    // English whatever the system's language, with a two-digit year: March 2025 reads "March 25".
    auto* title = makeStyledLabel(QLocale(QLocale::English).toString(m_month, QStringLiteral("MMMM yy")),
                                  wt::openSans({.color = wt::navy(), .fontSize = 14, .fontWeight = 600}));
    title->setObjectName(QStringLiteral("custom_range_title"));
    column->addLayout(monthNavigationRow(prev, title, next));

    auto* strip = new RoundedFill(wt::weekdayBand(), 20);
    auto* letters = new QHBoxLayout(strip);
    letters->setContentsMargins(0, 4, 0, 4);
    for (const char* letter : {"S", "M", "T", "W", "T", "F", "S"}) {
        auto* l = makeStyledLabel(QString::fromLatin1(letter),
                                  wt::openSans({.color = wt::navy(), .fontSize = 12, .fontWeight = 600}));
        l->setAlignment(Qt::AlignCenter);
        letters->addWidget(l, 1);
    }
    column->addWidget(strip);

    // The first matching case wins: an end of the range, then a day between the ends, then an
    // ordinary day of the month, then a day of a neighbouring month. The range is therefore marked
    // on neighbouring days as well, though only days of the shown month can be clicked.
    const auto lookOf = [this](const MonthGrid::Cell& cell) {
        const auto& s = m_selection;
        // Qt counts weekdays from Monday as 1 to Sunday as 7.
        const bool sunday = cell.date.dayOfWeek() == 7;
        CalendarDayCell::Look look{.text = wt::navy(), .weight = 600, .fontSize = 14, .clickable = cell.inMonth};
        // An end not yet chosen is an empty optional, which equals no date, so nothing is filled
        // before the first tap.
        if ((cell.date == s.start || cell.date == s.end)) {
            look.fill = sunday ? wt::weekendRed() : wt::navy();
            look.text = wt::white();
            look.weight = 700;
        } else if (s.start && s.end && cell.date > *s.start && cell.date < *s.end) {
            look.fill = withOpacity(sunday ? wt::weekendRed() : wt::navy(), 0.1);
        } else if (cell.inMonth) {
            if (MonthGrid::isWeekend(cell.date))
                look.text = wt::weekendRed();
        } else {
            look.text = withOpacity(wt::paleGrey(), 0.3);
        }
        return look;
    };
    auto* days = new MonthGridView(
        {.month = m_month, .cellSize = {40, 44}, .namePrefix = QStringLiteral("custom_range_day_"), .look = lookOf});
    connect(days, &MonthGridView::dayClicked, this, &CustomDateRangePickerDialog::tap);
    column->addWidget(days);
    m_box->layout()->addWidget(m_content);
    // Settles the layout now rather than in a later event, so that the centring below works with
    // the new size.
    m_box->layout()->activate();
    m_box->resize(m_box->layout()->sizeHint());
    resizeEvent(nullptr);
}

} // namespace brakenvale
