/*
 * Paints the date field and runs the calendar popup it opens. effectiveRange() decides what is
 * shown: the owner's range, then the default, then today if asked. m_popup is the one record of
 * being open; open() sets it, and close() or the popup's closed signal clears it. A choice travels
 * from the calendar through report(), which closes the popup and emits rangeSelected, but the
 * field does not store it: the owner has to hand it back through setSelectedRange() before it is
 * shown.
 */
#include "core/widgets/desktop/common/date_range_picker_button.h"

#include "core/themes/desktop_chrome.h"
#include "core/themes/desktop_filter_kind_icon.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/date_range_calendar_popup.h"
#include "core/widgets/desktop/common/popup_panel.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace brakenvale {

namespace wt = widget_tokens;

DateRangePickerButton::DateRangePickerButton(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("date_range_picker_button"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
    auto* badge = new DesktopFilterKindIcon(DesktopFilterKind::date, std::nullopt, this);
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    badge->move(8, (height() - 26) / 2);
    // The report goes out by timer, so an owner that connects right after construction still
    // receives it.
    applyDefault();
}

DateRangePickerButton::~DateRangePickerButton() { delete m_popup; }

QSize DateRangePickerButton::sizeHint() const { return {qCeil(m_options.width), qCeil(m_options.height)}; }

std::optional<DateRange> DateRangePickerButton::effectiveRange() const {
    if (m_options.selectedRange)
        return m_options.selectedRange;
    if (m_options.defaultRange)
        return m_options.defaultRange;
    if (m_options.defaultToToday)
        return DateFilterDefaults::todayRange(m_options.today());
    return std::nullopt;
}

QString DateRangePickerButton::valueText() const {
    const auto range = effectiveRange();
    if (!range)
        return QStringLiteral("Select Date Range");
    const QString f = QStringLiteral("dd-MM-yy");
    return range->start.toString(f) + QStringLiteral(" - ") + range->end.toString(f);
}

void DateRangePickerButton::applyDefault() {
    std::optional<DateRange> fallback = m_options.defaultRange;
    if (!fallback && m_options.defaultToToday)
        fallback = DateFilterDefaults::todayRange(m_options.today());
    if (!fallback || m_options.selectedRange || m_defaultApplied)
        return;
    // Set before the timer fires, so a second call in the meantime queues no second report.
    m_defaultApplied = true;
    // After the current frame, and only if the owner has not taken a range by then.
    QTimer::singleShot(0, this, [this, range = *fallback] {
        if (!m_options.selectedRange)
            Q_EMIT rangeSelected(range);
    });
}

void DateRangePickerButton::setSelectedRange(std::optional<DateRange> range) {
    // Stored first because applyDefault() reads it. If the field was built with a range and
    // defaultToToday and the owner then clears that range, today is reported once; after a default
    // has been queued or a range passed in here, m_defaultApplied prevents it.
    m_options.selectedRange = range;
    if (range)
        m_defaultApplied = true;
    else if (m_options.defaultToToday)
        applyDefault();
    else
        m_defaultApplied = false;
    update();
}

void DateRangePickerButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (isOpen())
        close();
    else
        open();
}

// Callers check isOpen() first: a second call would overwrite m_popup and lose hold of the popup
// already up. today() is asked anew for each opening, so the limits do not stay at the day the
// field was built.
void DateRangePickerButton::open() {
    const auto range = effectiveRange();
    auto* popup = new DateRangeCalendarPopup({.initialStart = range ? std::optional(range->start) : std::nullopt,
                                              .initialEnd = range ? std::optional(range->end) : std::nullopt,
                                              .defaultToToday = m_options.defaultToToday,
                                              .currentAndLastWeekOnly = m_options.currentAndLastWeekOnly,
                                              .lastDate = m_options.lastDate,
                                              .today = m_options.today()});
    connect(popup, &DateRangeCalendarPopup::rangeSelected, this, &DateRangePickerButton::report);
    connect(popup, &DateRangeCalendarPopup::dismissRequested, this, &DateRangePickerButton::close);
    auto* panel = new PopupPanel({.fill = wt::white(), .radius = 8,
                                  .shadow = {BoxShadow{withOpacity(wt::black(), 0.26), QPointF(0, 4), 12}},
                                  .width = 300, .padding = 10});
    panel->setObjectName(QStringLiteral("date_range_popup_panel"));
    panel->setContent(popup);
    m_popup = new AnchoredPopup(this, panel, {.absorbOutsideClicks = true, .gap = 4, .fadeMs = 200, .inset = PopupPanel::kInset});
    // The focus is checked while m_popup is still set, since calendarHoldsKeys() looks inside its
    // panel. Deletion is put off because the popup is still sending this signal.
    connect(m_popup, &AnchoredPopup::closed, this, [this] {
        if (calendarHoldsKeys())
            setFocus(Qt::PopupFocusReason);
        m_popup->deleteLater();
        m_popup = nullptr;
        update();
    });
    // The calendar takes the keyboard when the field had it (a click on the field gives it).
    if (hasFocus())
        popup->setFocus(Qt::PopupFocusReason);
    update();
}

void DateRangePickerButton::close() {
    // Closing reports nothing; the entries go at once, and the keyboard comes back to the field.
    if (calendarHoldsKeys())
        setFocus(Qt::PopupFocusReason);
    delete m_popup;
    m_popup = nullptr;
    update();
}

// False as well when the focus has moved elsewhere, so that closing does not pull it back from
// another widget.
bool DateRangePickerButton::calendarHoldsKeys() const {
    const QWidget* focused = QApplication::focusWidget();
    const QWidget* panel = m_popup ? m_popup->panel() : nullptr;
    return focused && panel && (focused == panel || panel->isAncestorOf(focused));
}

void DateRangePickerButton::keyPressEvent(QKeyEvent* event) {
    // Keypad Enter carries KeypadModifier, and Alt+Down is a common way to open a drop-down, so
    // these two modifiers are let through; with Shift, Ctrl or Meta the key goes to the base
    // class.
    const int key = event->key();
    if ((key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Down) ||
        (event->modifiers() & ~(Qt::KeypadModifier | Qt::AltModifier)) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!event->isAutoRepeat() && !isOpen())
        open();
}

void DateRangePickerButton::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void DateRangePickerButton::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void DateRangePickerButton::report(DateRange range) {
    // Closing comes first, so the owner's handler finds the field closed; range is this method's
    // own copy and does not depend on the calendar that sent it. The limits are built again with a
    // fresh today() for the final clamp.
    close();
    DateRangeLimits limits{m_options.currentAndLastWeekOnly, m_options.lastDate, m_options.today()};
    Q_EMIT rangeSelected(limits.clamp(range));
}

void DateRangePickerButton::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so that the 1-pixel border falls on whole pixels and is not
    // cut at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isOpen())
        paintShadow(p, box, 10, DesktopChrome::fieldFocusGlow(palette));
    p.setPen(QPen(isOpen() ? palette.role(VisualRole::accent) : palette.role(VisualRole::border), 1));
    p.setBrush(palette.role(VisualRole::surfaceRaised));
    p.drawRoundedRect(box, 10, 10);
    // At the default width of 170 the box is 169 wide; taking 42 on the left for the badge and 26
    // on the right for the arrow leaves 101 for the text, and a longer value is elided.
    const QRectF text = box.adjusted(8 + 26 + 8, 0, -26, 0);
    const TextStyle caption = wt::openSans(
        {.color = palette.role(VisualRole::muted), .fontSize = 8.5, .fontWeight = 800, .letterSpacing = 0.4});
    const TextStyle value = wt::openSans({.color = palette.role(VisualRole::text), .fontSize = 12, .fontWeight = 800});
    const QFontMetricsF cm(caption.font), vm(value.font);
    const double top = box.center().y() - (cm.height() + vm.height()) / 2;
    p.setFont(caption.font);
    p.setPen(caption.color);
    p.drawText(QRectF(text.left(), top, text.width(), cm.height()), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("DATE"));
    p.setFont(value.font);
    p.setPen(value.color);
    p.drawText(QRectF(text.left(), top + cm.height(), text.width(), vm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               vm.elidedText(valueText(), Qt::ElideRight, text.width()));
    SvgIcon::paintGlyph(p, QRectF(box.right() - 24, box.top(), 18, box.height()), QStringLiteral("keyboard_arrow_down"),
                        16, palette.role(VisualRole::muted));
    if (wt::showsFocusRing(this))
        wt::paintFocusRing(p, QRectF(rect()), 10, palette);
}

} // namespace brakenvale
