/*
 * Draws a date field and hangs a month calendar below it in a popup. `open` derives the month on
 * view and the day marked for the keyboard, then `buildCalendar` turns `m_viewMonth`,
 * `m_activeDay` and the options into widgets, and each later move replaces that content through
 * `rebuildCalendar`. Key presses arrive at the field, which hands them to `calendarKey` while the
 * calendar is open. A pick leaves as `dateSelected` and closes the popup, but the field shows the
 * new date only once `setSelectedDate` is called.
 */
#include "core/widgets/desktop/common/app_date_picker.h"

#include "core/themes/desktop_chrome.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/anchored_popup.h"
#include "core/widgets/desktop/common/calendar_chevron.h"
#include "core/widgets/desktop/common/calendar_day_cell.h"
#include "core/widgets/desktop/common/month_grid.h"
#include "core/widgets/desktop/common/month_grid_view.h"
#include "core/widgets/desktop/common/popup_panel.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace brakenvale {

namespace wt = widget_tokens;

namespace {

constexpr int kLabelGap = 5;
// Side of a day cell and also the width of a weekday letter, which keeps the letters above their
// columns.
constexpr int kCell = 32;

// English names whatever the locale, built on first use. The list starts at 0, so a month number
// needs 1 taken off.
const QStringList& monthNames() {
    static const QStringList names{"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
    return names;
}

} // namespace

AppDatePicker::AppDatePicker(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("app_date_picker"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // An infinite width means that the field fills what its layout gives it, with only the height
    // fixed. A finite width fixes both.
    if (std::isinf(m_options.width)) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(sizeHint().height());
    } else {
        setFixedSize(sizeHint());
    }
}

// Takes along a popup that is still open or closing. With none there is nothing to delete.
AppDatePicker::~AppDatePicker() { delete m_popup; }

QSize AppDatePicker::sizeHint() const {
    // An infinite width cannot be rounded to an int, so 180 stands in as the preferred width.
    const int w = std::isinf(m_options.width) ? 180 : qCeil(m_options.width);
    return {w, labelHeight() + qCeil(m_options.height)};
}

// Must measure with the font that `paintEvent` uses for the label. Without a label the result is 0
// and the box starts at the top edge.
int AppDatePicker::labelHeight() const {
    if (m_options.label.isEmpty())
        return 0;
    return QFontMetrics(wt::openSans({.fontSize = 12, .fontWeight = 600}).font).height() + kLabelGap;
}

// The box without its label. Painting and hit testing both use it, so a press on the label does
// not open the calendar.
QRect AppDatePicker::fieldRect() const { return {0, labelHeight(), width(), qCeil(m_options.height)}; }

// Repaints the field and emits nothing. An empty value brings back the hint text.
void AppDatePicker::setSelectedDate(std::optional<QDate> date) {
    m_options.selectedDate = date;
    update();
}

QString AppDatePicker::fieldText() const {
    if (!m_options.selectedDate)
        return QStringLiteral("Select Date");
    return m_options.selectedDate->toString(QStringLiteral("dd/MM/yyyy"));
}

// Unless the options ask for the current month, the picked day leads, then the last date, then the
// first date, then today. The range has the final word: with today in February 2024 and a first
// date of 10 May 2024, the calendar opens on 1 May 2024.
QDate AppDatePicker::openingMonth(const Options& options, QDate today) {
    QDate month = today;
    if (!options.startAtCurrentMonth) {
        if (options.selectedDate)
            month = *options.selectedDate;
        else if (options.lastDate)
            month = *options.lastDate;
        else if (options.firstDate)
            month = *options.firstDate;
    }
    return clampViewMonthToRange(MonthGrid::firstOfMonth(month), options.firstDate, options.lastDate);
}

// Compares whole months, not days: with a first date of 15 March, a view of 1 March stays, though
// that day itself is out of range. The result is a first of the month.
QDate AppDatePicker::clampViewMonthToRange(QDate month, std::optional<QDate> first, std::optional<QDate> last) {
    month = MonthGrid::firstOfMonth(month);
    if (first && month < MonthGrid::firstOfMonth(*first))
        month = MonthGrid::firstOfMonth(*first);
    if (last && month > MonthGrid::firstOfMonth(*last))
        month = MonthGrid::firstOfMonth(*last);
    return month;
}

// Both ends belong to the range, and a missing bound leaves its side open.
bool AppDatePicker::isSelectable(QDate day, std::optional<QDate> first, std::optional<QDate> last) {
    return !(first && day < *first) && !(last && day > *last);
}

// The month that holds the first date is the last one reachable backwards: with 15 March as the
// bound, April may go back and March may not.
bool AppDatePicker::canGoPreviousMonth(QDate month, std::optional<QDate> first) {
    return !first || MonthGrid::firstOfMonth(month) > MonthGrid::firstOfMonth(*first);
}

// Mirrors `canGoPreviousMonth` for the upper bound.
bool AppDatePicker::canGoNextMonth(QDate month, std::optional<QDate> last) {
    return !last || MonthGrid::firstOfMonth(month) < MonthGrid::firstOfMonth(*last);
}

// Drops the first two digits of the year, so March 2024 reads "March 24". The date must be valid,
// since an invalid one has month 0 and would index the list at -1.
QString AppDatePicker::monthTitle(QDate month) {
    return monthNames().at(month.month() - 1) + QLatin1Char(' ') + QString::number(month.year()).mid(2);
}

void AppDatePicker::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && fieldRect().contains(event->position().toPoint()))
        toggle();
}

bool AppDatePicker::event(QEvent* event) {
    // While the calendar is open its keys are the calendar's, taken before the window's shortcuts
    // see them: Escape closes the calendar and nothing behind it (a dialog, the page).
    if (event->type() == QEvent::ShortcutOverride && isOpen() && !m_popup->isClosing()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        static const QList<int> calendarKeys{Qt::Key_Left,   Qt::Key_Right,    Qt::Key_Up,     Qt::Key_Down,
                                             Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Return, Qt::Key_Enter,
                                             Qt::Key_Space,  Qt::Key_Escape};
        // Keypad keys carry a modifier of their own, which is masked out so that the keypad's
        // Enter and arrows count as plain keys. Accepting the override makes Qt deliver the key as
        // an ordinary press, which then reaches `keyPressEvent`.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && calendarKeys.contains(key->key())) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

// Returns true when the calendar has used the key, which includes Enter or Space on a day that
// cannot be picked. A false result lets `keyPressEvent` try the field's own keys.
bool AppDatePicker::calendarKey(const QKeyEvent* event) {
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // How far each key moves the marked day: days, then months.
    struct Step {
        int key;
        int days;
        int months;
    };
    static constexpr Step steps[] = {{Qt::Key_Left, -1, 0}, {Qt::Key_Right, 1, 0},   {Qt::Key_Up, -7, 0},
                                     {Qt::Key_Down, 7, 0},  {Qt::Key_PageUp, 0, -1}, {Qt::Key_PageDown, 0, 1}};
    for (const Step& step : steps)
        if (event->key() == step.key) {
            // In each row only days or only months differ from 0. Month steps shorten the day
            // where needed: Page Down from 31 January 2024 marks 29 February 2024. `moveActiveDay`
            // then applies the range.
            moveActiveDay(m_activeDay.addDays(step.days).addMonths(step.months));
            return true;
        }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (isSelectable(m_activeDay, m_options.firstDate, m_options.lastDate)) {
            // Copied before closing, so the signal carries the day that was marked when the key
            // went down.
            const QDate picked = m_activeDay;
            close();
            Q_EMIT dateSelected(picked);
        }
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    default:
        return false;
    }
}

void AppDatePicker::keyPressEvent(QKeyEvent* event) {
    // The open calendar comes first, so plain Space, Enter and Down never reach the toggle below
    // while it handles keys. Alt+Down is refused by `calendarKey` and therefore closes an open
    // calendar as well as opening a closed one.
    if (isOpen() && !m_popup->isClosing() && calendarKey(event)) {
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if ((modifiers == Qt::NoModifier &&
         (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down)) ||
        (modifiers == Qt::AltModifier && key == Qt::Key_Down)) {
        toggle();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AppDatePicker::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The focus ring is drawn only while the field has focus, so gaining or losing it needs a
    // repaint.
    update();
}

void AppDatePicker::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void AppDatePicker::toggle() {
    if (isOpen())
        close();
    else
        open();
}

void AppDatePicker::open() {
    const ThemePalette palette = ThemePalette::of(this);
    // The month comes first because the marked day is fitted to it. With 10 June picked, the
    // options asking for the current month and today being 5 August, August is shown and the mark
    // moves to 1 August. A first date of 4 August then pushes it on to the 4th.
    m_viewMonth = openingMonth(m_options, m_options.today());
    // The keyboard starts on the picked day, else today, else the first day the month on view
    // offers.
    m_activeDay = m_options.selectedDate.value_or(m_options.today());
    if (MonthGrid::firstOfMonth(m_activeDay) != m_viewMonth)
        m_activeDay = m_viewMonth;
    m_activeDay = heldInRange(m_activeDay);
    const QColor outline = palette.role(VisualRole::popupBorder);
    auto* panel = new PopupPanel({.fill = palette.role(VisualRole::surface),
                                  .border = outline.alpha() > 0 ? std::optional(outline) : std::nullopt,
                                  .radius = 12,
                                  .shadow = DesktopChrome::menuShadow(palette),
                                  .width = 250,
                                  .padding = 10});
    panel->setObjectName(QStringLiteral("app_date_picker_calendar"));
    // Has to be set before `rebuildCalendar`, which finds the panel through this member. The panel
    // is thus already filled when the popup receives it.
    m_panel = panel;
    rebuildCalendar();
    // The label sits above the box; the calendar hangs below the box itself.
    m_popup = new AnchoredPopup(this, panel, {.absorbOutsideClicks = false, .gap = 3, .inset = PopupPanel::kInset});
    // The pointer is cleared here and not in `close`, so `m_popup` stays valid while the popup is
    // closing. Deletion is deferred because this runs inside the popup's own signal. The repaint
    // returns the border to its resting colour.
    connect(m_popup, &AnchoredPopup::closed, this, [this] {
        m_popup->deleteLater();
        m_popup = nullptr;
        update();
    });
    update();
}

// Only starts the closing, and does nothing without a popup. The `closed` handler set up in `open`
// does the cleanup.
void AppDatePicker::close() {
    if (m_popup)
        m_popup->close();
}

// Moves the view but not the marked day, which may end up off the visible month. The next arrow
// key that changes the mark brings its month back.
void AppDatePicker::moveMonth(int delta) {
    m_viewMonth = clampViewMonthToRange(m_viewMonth.addMonths(delta), m_options.firstDate, m_options.lastDate);
    rebuildCalendar();
}

// Pulls a day beyond a bound back to that bound, so the keyboard mark lands on a date that can be
// picked.
QDate AppDatePicker::heldInRange(QDate day) const {
    if (m_options.firstDate && day < *m_options.firstDate)
        return *m_options.firstDate;
    if (m_options.lastDate && day > *m_options.lastDate)
        return *m_options.lastDate;
    return day;
}

void AppDatePicker::moveActiveDay(QDate day) {
    day = heldInRange(day);
    // At a bound the day comes back unchanged, so a held arrow key does not rebuild the calendar
    // over and over.
    if (day == m_activeDay)
        return;
    m_activeDay = day;
    // The view follows the mark: Up from 3 March 2024 lands on 25 February and shows February. The
    // clamp also reduces the day to the first of its month.
    m_viewMonth = clampViewMonthToRange(day, m_options.firstDate, m_options.lastDate);
    rebuildCalendar();
}

void AppDatePicker::rebuildCalendar() {
    // A null panel makes the cast null, and the call then does nothing.
    if (auto* panel = qobject_cast<PopupPanel*>(m_panel.data()))
        panel->setContent(buildCalendar());
}

// Reads the current state and changes none of it. The returned widget has no parent yet;
// `rebuildCalendar` passes it to the panel.
QWidget* AppDatePicker::buildCalendar() {
    const ThemePalette palette = ThemePalette::of(this);
    const QColor accent = palette.role(VisualRole::brandAccent);
    const QColor disabled = palette.role(VisualRole::brandDisabledText);
    auto* root = new QWidget;
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    // At the edge of the range a chevron is greyed and made inactive, matching the clamp in
    // `moveMonth`.
    const bool canPrev = canGoPreviousMonth(m_viewMonth, m_options.firstDate);
    const bool canNext = canGoNextMonth(m_viewMonth, m_options.lastDate);
    auto* prev = new CalendarChevron(QStringLiteral("chevron_left"), 20, canPrev ? accent : disabled, canPrev);
    prev->setObjectName(QStringLiteral("app_date_picker_previous"));
    auto* next = new CalendarChevron(QStringLiteral("chevron_right"), 20, canNext ? accent : disabled, canNext);
    next->setObjectName(QStringLiteral("app_date_picker_next"));
    connect(prev, &CalendarChevron::clicked, this, [this] { moveMonth(-1); });
    connect(next, &CalendarChevron::clicked, this, [this] { moveMonth(1); });
    auto* title =
        makeStyledLabel(monthTitle(m_viewMonth), wt::openSans({.color = accent, .fontSize = 13, .fontWeight = 600}));
    title->setObjectName(QStringLiteral("app_date_picker_title"));
    header->addWidget(prev);
    header->addStretch();
    header->addWidget(title);
    header->addStretch();
    header->addWidget(next);
    column->addLayout(header);

    auto* band = new QWidget;
    band->setObjectName(QStringLiteral("app_date_picker_weekdays"));
    // A plain QWidget does not paint its palette's window colour as a child unless this is on.
    band->setAutoFillBackground(true);
    QPalette pal = band->palette();
    pal.setColor(QPalette::Window, palette.role(VisualRole::weekdayBand));
    band->setPalette(pal);
    auto* letters = new QHBoxLayout(band);
    letters->setContentsMargins(0, 2, 0, 2);
    letters->setSpacing(0);
    for (const char* letter : {"S", "M", "T", "W", "T", "F", "S"}) {
        auto* l = makeStyledLabel(QString::fromLatin1(letter),
                                  wt::openSans({.color = accent, .fontSize = 11, .fontWeight = 700}));
        l->setAlignment(Qt::AlignCenter);
        l->setFixedWidth(kCell);
        letters->addWidget(l);
    }
    column->addWidget(band);

    // The order matters: the picked day keeps its fill even out of range, and a day out of range
    // looks disabled even on a weekend. Days of neighbouring months are muted yet can be clicked
    // when the range allows them.
    const auto lookOf = [this, accent, disabled, palette](const MonthGrid::Cell& cell) {
        const bool selectable = isSelectable(cell.date, m_options.firstDate, m_options.lastDate);
        CalendarDayCell::Look look{.text = palette.role(VisualRole::brandText), .clickable = selectable};
        if (m_options.selectedDate && cell.date == *m_options.selectedDate) {
            look.text = wt::white();
            look.fill = accent;
        } else if (!selectable) {
            look.text = disabled;
        } else if (!cell.inMonth) {
            look.text = palette.role(VisualRole::brandOutsideDay);
        } else if (MonthGrid::isWeekend(cell.date)) {
            look.text = palette.role(VisualRole::weekendText);
        }
        // The day the keyboard marks wears the focus ring's colour; on the picked day's fill, the
        // ring's inner colour.
        if (cell.date == m_activeDay) {
            look.outline = palette.role(look.fill ? VisualRole::focusInner : VisualRole::focus);
            look.outlineWidth = 2;
        }
        return look;
    };
    auto* days = new MonthGridView({.month = m_viewMonth,
                                    .cellSize = {kCell, kCell},
                                    .namePrefix = QStringLiteral("app_date_picker_day_"),
                                    .look = lookOf});
    // A click emits first and closes afterwards, the reverse of the keyboard path, so listeners
    // run while the popup is still open.
    connect(days, &MonthGridView::dayClicked, this, [this](QDate date) {
        Q_EMIT dateSelected(date);
        close();
    });
    column->addWidget(days);
    return root;
}

void AppDatePicker::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_options.label.isEmpty()) {
        const TextStyle style =
            wt::openSans({.color = palette.role(VisualRole::brandInk), .fontSize = 12, .fontWeight = 600});
        p.setFont(style.font);
        p.setPen(style.color);
        p.drawText(QRect(0, 0, width(), labelHeight() - kLabelGap), Qt::AlignLeft | Qt::AlignVCenter, m_options.label);
    }
    // The inset leaves room at the widget's edge for the border stroke, which is centred on this
    // rectangle.
    const QRectF box = QRectF(fieldRect()).adjusted(0.7, 0.7, -0.7, -0.7);
    const QColor border = palette.role(isOpen() ? VisualRole::brandFieldBorderActive : VisualRole::brandFieldBorder);
    p.setPen(QPen(border, palette.amount(VisualAmount::brandFieldBorderWidth)));
    p.setBrush(palette.role(VisualRole::brandFieldFill));
    p.drawRoundedRect(box, 8, 8);
    if (hasFocus() && wt::showsFocusRing(this))
        wt::paintFocusRing(p, box, 8, palette);
    const QColor text = palette.role(m_options.selectedDate ? VisualRole::brandText : VisualRole::brandHint);
    const TextStyle style = wt::openSans({.color = text, .fontSize = 12, .fontWeight = 600});
    p.setFont(style.font);
    p.setPen(style.color);
    const QRectF inner = box.adjusted(10, 0, -10, 0);
    // The text stops 20 short of the inner edge and the icon takes the last 18, leaving a gap of
    // 2. In a field 180 wide the text ends at 149.3 and the icon starts at 151.3.
    p.drawText(inner.adjusted(0, 0, -20, 0), Qt::AlignLeft | Qt::AlignVCenter, fieldText());
    SvgIcon::paintGlyph(p, QRectF(inner.right() - 18, inner.top(), 18, inner.height()),
                        QStringLiteral("calendar_month"), 16, palette.role(VisualRole::brandHint));
}

} // namespace brakenvale
