/*
 * Shows one month as a navigation row, a weekday band and a grid of day cells, all discarded and
 * built anew by `rebuild` whenever the month or the selection changes. `m_options` and
 * `m_currentMonth` are the only state, so a change is made there first and `rebuild` then reads
 * it. Chevron clicks travel through `moveMonth`, while day clicks pass straight out as
 * `dateSelected` without touching the selection.
 */
#include "core/widgets/desktop/common/app_calendar.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/calendar_chevron.h"
#include "core/widgets/desktop/common/calendar_day_cell.h"
#include "core/widgets/desktop/common/month_grid.h"
#include "core/widgets/desktop/common/month_grid_view.h"
#include "core/widgets/desktop/common/rounded_fill.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

namespace brakenvale {

namespace wt = widget_tokens;

// The outer layout has to exist before `rebuild` runs, since `rebuild` ends by adding the new
// content to it.
AppCalendar::AppCalendar(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_currentMonth(MonthGrid::firstOfMonth(m_options.initialMonth)) {
    setObjectName(QStringLiteral("app_calendar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// The month on view stays as it is, even if the date lies in another month, and no signal is
// emitted.
void AppCalendar::setSelectedDate(QDate date) {
    m_options.selectedDate = date;
    rebuild();
}

void AppCalendar::moveMonth(int delta) {
    // `m_currentMonth` is a first of the month, so adding months never shortens the day and the
    // year rolls over by itself: 1 December 2024 plus one gives 1 January 2025.
    m_currentMonth = m_currentMonth.addMonths(delta);
    rebuild();
    Q_EMIT monthChanged(m_currentMonth);
}

void AppCalendar::rebuild() {
    const ThemePalette palette = ThemePalette::of(this);
    const QColor ink = palette.role(VisualRole::brandInk);
    // A chevron click reaches this point from inside the signal of a widget in the old content, so
    // deletion waits for the event loop. Unparenting takes the old content out of the layout at
    // once.
    if (m_content) {
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* prev = new CalendarChevron(QStringLiteral("arrow_back_ios_new"), 28, ink, true);
    prev->setObjectName(QStringLiteral("app_calendar_previous"));
    auto* next = new CalendarChevron(QStringLiteral("arrow_forward_ios"), 28, ink, true);
    next->setObjectName(QStringLiteral("app_calendar_next"));
    connect(prev, &CalendarChevron::clicked, this, [this] { moveMonth(-1); });
    connect(next, &CalendarChevron::clicked, this, [this] { moveMonth(1); });
    auto* title = makeStyledLabel(QLocale(QLocale::English).toString(m_currentMonth, QStringLiteral("MMMM yyyy")),
                                  wt::openSans({.color = ink, .fontSize = 16, .fontWeight = 600}));
    title->setObjectName(QStringLiteral("app_calendar_title"));
    column->addLayout(monthNavigationRow(prev, title, next));

    // The weekday band: a rounded fill behind the seven letters.
    auto* band = new RoundedFill(wt::weekdayBand(), 20);
    band->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* letters = new QHBoxLayout(band);
    letters->setContentsMargins(0, 4, 0, 4);
    int index = 0;
    for (const char* letter : {"S", "M", "T", "W", "T", "F", "S"}) {
        // The position decides, because the letters repeat: 0 is Sunday and 6 is Saturday.
        const bool weekend = index == 0 || index == 6;
        auto* l = makeStyledLabel(
            QString::fromLatin1(letter),
            wt::openSans({.color = weekend ? wt::weekendRed() : wt::navy(), .fontSize = 12, .fontWeight = 600}));
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumWidth(40);
        letters->addWidget(l);
        ++index;
    }
    column->addWidget(band);
    column->addSpacing(4);

    // The first match wins: selected day, day outside the month, the owner's colour, weekend. A
    // selected day outside the month is therefore filled but still not clickable.
    const auto lookOf = [this, ink, palette](const MonthGrid::Cell& cell) {
        CalendarDayCell::Look look{.text = ink, .weight = 500, .radius = 12, .clickable = cell.inMonth};
        if (cell.date == m_options.selectedDate) {
            look.fill = m_options.colorBuilder(cell.date);
            look.text = wt::white();
            look.weight = 600;
        } else if (!cell.inMonth) {
            look.text = palette.role(VisualRole::calendarOutsideDay);
        } else if (const auto custom = m_options.dayColorBuilder(cell.date)) {
            look.text = *custom;
        } else if (MonthGrid::isWeekend(cell.date)) {
            look.text = wt::weekendRed();
        }
        return look;
    };
    // The weeks keep the column's gap of 4 between them.
    auto* days = new MonthGridView({.month = m_currentMonth,
                                    .cellSize = {38, 38},
                                    .namePrefix = QStringLiteral("app_calendar_day_"),
                                    .rowSpacing = 4,
                                    .look = lookOf});
    connect(days, &MonthGridView::dayClicked, this, &AppCalendar::dateSelected);
    column->addWidget(days);
    // Takes up spare height, so the weeks stay together at the top.
    column->addStretch();
    layout()->addWidget(m_content);
}

} // namespace brakenvale
