/*
 * Draws a month calendar and turns two day choices, by mouse or by key, into a date range. A
 * clicked day and the Enter or Space key both end in tap(), where m_limits decides whether the day
 * may be chosen and m_selection whether the range is complete. The picture depends on m_limits,
 * m_selection, m_month, m_keyed and the focus, so code that changes one of them has to call
 * rebuild() afterwards, which replaces the whole content widget. A finished range leaves through
 * rangeSelected once control is back in the event loop.
 */
#include "core/widgets/desktop/common/date_range_calendar_popup.h"

#include "core/themes/theme_colors.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/calendar_chevron.h"
#include "core/widgets/desktop/common/calendar_day_cell.h"
#include "core/widgets/desktop/common/month_grid.h"
#include "core/widgets/desktop/common/month_grid_view.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

namespace wt = widget_tokens;

DateRangeCalendarPopup::DateRangeCalendarPopup(const Options& options, QWidget* parent)
    : QWidget(parent), m_limits{options.currentAndLastWeekOnly, options.lastDate, options.today} {
    setObjectName(QStringLiteral("date_range_calendar_popup"));
    // The owner's dates are capped before anything is derived from them: with today on 12 June, an
    // initial range of 20 to 25 June becomes 12 to 12 June, and the month shown and the key mark
    // both start there. With no start they fall back to today.
    m_selection = m_limits.initial(options.initialStart, options.initialEnd, options.defaultToToday);
    m_month = MonthGrid::firstOfMonth(m_selection.start.value_or(options.today));
    m_keyed = m_selection.start.value_or(options.today);
    setFocusPolicy(Qt::StrongFocus);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

QString DateRangeCalendarPopup::hint() const {
    if (m_selection.selectingEnd && m_selection.start)
        return QStringLiteral("Now tap end date · Start ") + m_selection.start->toString(QStringLiteral("dd-MM-yyyy"));
    return m_limits.currentAndLastWeekOnly ? QStringLiteral("Select dates within current and last week")
                                           : QStringLiteral("Tap start date, then end date");
}

void DateRangeCalendarPopup::tap(QDate day) {
    if (!m_limits.allows(day))
        return;
    const auto completed = m_selection.tap(day);
    rebuild();
    if (!completed)
        return;
    const DateRange range = m_limits.clamp(*completed);
    // Sent from a zero timer because the owner may close the calendar in answer, which must not
    // happen while the click that led here is still being delivered. The timer is bound to this
    // widget, so nothing is sent if the calendar is gone by then.
    QTimer::singleShot(0, this, [this, range] { Q_EMIT rangeSelected(range); });
}

bool DateRangeCalendarPopup::event(QEvent* event) {
    // Escape closes the calendar, not the page or the dialog under it.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Accepting the override makes Qt deliver Escape to this widget as an ordinary key press
        // instead of trying shortcuts with it; keyPressEvent() then sends dismissRequested.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void DateRangeCalendarPopup::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
        moveKeyedDay(m_keyed.addDays(-1));
        break;
    case Qt::Key_Right:
        moveKeyedDay(m_keyed.addDays(1));
        break;
    case Qt::Key_Up:
        moveKeyedDay(m_keyed.addDays(-7));
        break;
    case Qt::Key_Down:
        moveKeyedDay(m_keyed.addDays(7));
        break;
    case Qt::Key_PageUp:
        // addMonths() keeps the day of the month where it can and otherwise takes the month's last
        // day: from 31 March, Page Up asks for 28 or 29 February.
        moveKeyedDay(m_keyed.addMonths(-1));
        break;
    case Qt::Key_PageDown:
        moveKeyedDay(m_keyed.addMonths(1));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Repeats of a held key are ignored; they would otherwise set the start and at once the
        // end on the same day.
        if (!event->isAutoRepeat())
            tap(m_keyed);
        break;
    case Qt::Key_Escape:
        Q_EMIT dismissRequested();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void DateRangeCalendarPopup::moveKeyedDay(QDate to) {
    // A day that may not be chosen (past today, outside the week window) keeps the mark where it is.
    if (!to.isValid() || !m_limits.allows(to))
        return;
    m_keyed = to;
    // The month follows the mark, so an arrow key can cross into a neighbouring month: from 1 May,
    // Left shows April with the 30th marked.
    m_month = MonthGrid::firstOfMonth(to);
    rebuild();
}

void DateRangeCalendarPopup::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // hasFocus() has already changed at this point and the day looks read it, so the key mark
    // appears now and goes again in focusOutEvent().
    rebuild();
}

void DateRangeCalendarPopup::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    rebuild();
}

// Turns the page without moving m_keyed. The mark is then out of sight, and the next arrow key
// that finds an allowed day counts from it and brings the view back there.
void DateRangeCalendarPopup::showMonth(QDate month) {
    m_month = MonthGrid::firstOfMonth(month);
    rebuild();
}

void DateRangeCalendarPopup::rebuild() {
    if (m_content) {
        // The old content is taken out of the layout at once but destroyed later: rebuild() can
        // run inside a clicked signal of one of its own children, which must outlive that call.
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const QLocale english(QLocale::English);

    if (m_limits.currentAndLastWeekOnly) {
        const DateRange window = DateFilterDefaults::currentAndPreviousWeekRange(m_limits.today);
        auto* header = makeStyledLabel(QStringLiteral("Current + last week · ") +
                                           window.start.toString(QStringLiteral("dd-MM-yy")) + QStringLiteral(" - ") +
                                           window.end.toString(QStringLiteral("dd-MM-yy")),
                                       wt::openSans({.color = wt::navy(), .fontSize = 11, .fontWeight = 700}));
        header->setAlignment(Qt::AlignCenter);
        header->setObjectName(QStringLiteral("date_range_week_window"));
        column->addWidget(header);
    }

    const auto arrowColor = [](bool on) { return on ? wt::navy() : withOpacity(wt::paleGrey(), 0.35); };
    const bool canPrev = m_limits.canGoPrevious(m_month);
    const bool canNext = m_limits.canGoNext(m_month);
    auto* prev = new CalendarChevron(QStringLiteral("chevron_left"), 24, arrowColor(canPrev), canPrev);
    prev->setObjectName(QStringLiteral("date_range_previous"));
    auto* next = new CalendarChevron(QStringLiteral("chevron_right"), 24, arrowColor(canNext), canNext);
    next->setObjectName(QStringLiteral("date_range_next"));
    connect(prev, &CalendarChevron::clicked, this, [this] { showMonth(m_month.addMonths(-1)); });
    connect(next, &CalendarChevron::clicked, this, [this] { showMonth(m_month.addMonths(1)); });
    auto* title = makeStyledLabel(english.toString(m_month, QStringLiteral("MMMM yy")),
                                  wt::openSans({.color = wt::navy(), .fontSize = 15, .fontWeight = 700}));
    title->setObjectName(QStringLiteral("date_range_title"));
    column->addLayout(monthNavigationRow(prev, title, next));

    const auto weekdayLetter = [](int index) -> QWidget* {
        static constexpr const char* kRangeWeekdayLetters[] = {"S", "M", "T", "W", "T", "F", "S"};
        const bool weekend = index == 0 || index == 6;
        auto* l = makeStyledLabel(
            QString::fromLatin1(kRangeWeekdayLetters[index]),
            wt::openSans({.color = weekend ? wt::weekendRed() : wt::navy(), .fontSize = 13, .fontWeight = 700}));
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    const auto lookOf = [this](const MonthGrid::Cell& cell) {
        const auto& s = m_selection;
        const bool selectable = m_limits.selectable(cell.date, m_month);
        const bool weekend = MonthGrid::isWeekend(cell.date);
        CalendarDayCell::Look look{.text = wt::navy(), .weight = 600, .fontSize = 15, .clickable = selectable};
        // The first matching case wins, so the order matters. With a range of 3 to 7, the 3rd and
        // 7th get the solid fill and 4, 5 and 6 the pale one, where weekend days keep the navy
        // text. An empty start or end equals no date, so comparing with it needs no check.
        if (!selectable) {
            look.text = withOpacity(wt::paleGrey(), 0.25);
        } else if (cell.date == s.start || cell.date == s.end) {
            look.fill = weekend ? wt::weekendRed() : wt::navy();
            look.text = wt::white();
            look.weight = 700;
        } else if (s.start && s.end && cell.date > *s.start && cell.date < *s.end) {
            look.fill = withOpacity(wt::navy(), 0.1);
        } else if (!cell.inMonth) {
            // Reached only with the week window, since selectable() otherwise refuses days of
            // neighbouring months.
            look.text = withOpacity(wt::paleGrey(), 0.3);
        } else if (weekend) {
            look.text = wt::weekendRed();
        }
        if (selectable && cell.date == m_limits.today && cell.date != s.start && cell.date != s.end)
            look.outline = wt::navy();
        look.keyed = hasFocus() && cell.inMonth && cell.date == m_keyed;
        return look;
    };
    auto* days = new MonthGridView({.month = m_month,
                                    .cellSize = {36, 44},
                                    .namePrefix = QStringLiteral("date_range_day_"),
                                    .look = lookOf,
                                    .weekdayHeader = weekdayLetter});
    connect(days, &MonthGridView::dayClicked, this, &DateRangeCalendarPopup::tap);
    column->addWidget(days);

    auto* hintLabel = makeStyledLabel(hint(), wt::openSans({.color = wt::navy(), .fontSize = 12, .fontWeight = 600}));
    hintLabel->setObjectName(QStringLiteral("date_range_hint"));
    hintLabel->setWordWrap(true);
    hintLabel->setMaximumHeight(2 * hintLabel->fontMetrics().lineSpacing());
    column->addWidget(hintLabel);
    m_layout->addWidget(m_content);
}

} // namespace brakenvale
