/*
 * Draws and runs the rail's push buttons. The base class gates the click action, picks the cursor
 * and fixes the paint order: button face, then spinner while busy, then focus ring. Subclasses
 * supply the face through paintButton and may choose the spinner colour, except the export button,
 * which replaces the whole paint pass because a child icon widget draws its face. The theme button
 * also follows a controller that can change when it is shown or reparented.
 */
#include "config/top_bar/rail_buttons.h"

#include "core/themes/theme_controller.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/export_format_icon.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>

namespace brakenvale {
namespace wt = widget_tokens;

namespace {

// Scales the alpha the colour already has instead of replacing it: 0.5 applied to a
// half-transparent colour gives 0.25.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha * color.alphaF()));
    return color;
}

QPainterPath rounded(const QRectF& box, double radius) {
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

// The hovered growth of the rail's square buttons.
QRectF grown(const QRectF& box, bool hovered) {
    if (!hovered)
        return box;
    // Each side moves out by 3 percent, so the box grows 6 percent about an unchanged centre.
    const double dx = box.width() * 0.03;
    const double dy = box.height() * 0.03;
    return box.adjusted(-dx, -dy, dx, dy);
}

} // namespace

// A busy button still takes the press (so `clicked` is emitted) but runs no action.
RailButton::RailButton(QWidget* parent)
    : ActionButtonBase({.ignorePressesWhileLoading = false, .spinWhileLoading = true}, parent) {
    // Reached by Tab (Space presses it) without taking the focus from a field on a click.
    setFocusPolicy(Qt::TabFocus);
    // Qt then repaints the button when the pointer enters or leaves, which the hover looks depend
    // on.
    setAttribute(Qt::WA_Hover);
    // The action is looked up at click time, so setAction can replace or clear it later without
    // reconnecting.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action && !isBusy() && acceptsClick())
            m_action();
    });
    updateCursor();
}

void RailButton::setAction(std::function<void()> action) {
    m_action = std::move(action);
    updateCursor();
}

void RailButton::loadingChanged(bool) {
    updateCursor();
}

// The hand appears only while a click would have an action to run. Otherwise the cursor is unset,
// not forced to an arrow, so the parent's cursor shows through. Whatever changes the action or the
// busy state has to call this.
void RailButton::updateCursor() {
    if (m_action && !isBusy())
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

QColor RailButton::spinnerColor(const ThemePalette& palette) const {
    return palette.role(VisualRole::accent);
}

// Draws a ring 42 percent as wide as the box's shorter side, centred in it; save and restore keep
// its pen and brush from leaking into later painting.
void RailButton::paintSpinner(QPainter& painter, const QRectF& box, const QColor& color) const {
    const double edge = std::min(box.width(), box.height()) * 0.42;
    const QRectF ring(box.center() - QPointF(edge / 2, edge / 2), QSizeF(edge, edge));
    painter.save();
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise. The minus sign therefore
    // turns the ring clockwise as the angle grows, and the 270 degree span leaves a quarter open.
    painter.drawArc(ring, -spinnerAngle() * 16, 270 * 16);
    painter.restore();
}

void RailButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemePalette palette = ThemePalette::of(this);
    // The inset leaves a margin for edges and glows drawn slightly outside the box, which the
    // widget's bounds would otherwise clip.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    paintButton(painter, box, palette);
    if (isBusy())
        paintSpinner(painter, box, spinnerColor(palette));
    if (widget_tokens::showsFocusRing(this))
        wt::paintFocusRing(painter, QRectF(rect()), 11, palette);
}

UserActionButton::UserActionButton(QColor color, QString glyph, QWidget* parent)
    : RailButton(parent), m_color(std::move(color)), m_glyph(std::move(glyph)) {}

QColor UserActionButton::spinnerColor(const ThemePalette&) const {
    return isHovered() ? wt::white() : m_color;
}

void UserActionButton::paintButton(QPainter& painter, const QRectF& base, const ThemePalette&) {
    // A button with no action, or a busy one, keeps its resting look under the pointer, so the
    // filled look signals that a click will do something.
    const bool hot = isHovered() && hasAction() && !isBusy();
    const QRectF box = base;
    if (hot) {
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, withAlpha(m_color, 0.85));
        fill.setColorAt(1, m_color);
        // The glow is one pixel larger on each side and goes down first, so only its rim shows
        // around the gradient.
        painter.fillPath(rounded(box.adjusted(-1, -1, 1, 1), 11), withAlpha(m_color, 0.25));
        painter.fillPath(rounded(box, 10), fill);
    } else {
        painter.fillPath(rounded(box, 10), withAlpha(m_color, 0.12));
        painter.setPen(QPen(withAlpha(m_color, 0.30), 1));
        painter.drawPath(rounded(box, 10));
    }
    // The spinner takes the glyph's place while busy. When hot, the glyph grows from 18 to 19.8.
    if (!isBusy())
        SvgIcon::paintGlyph(painter, box, m_glyph, hot ? 18 * 1.1 : 18, hot ? wt::white() : m_color);
}

HeaderIconButton::HeaderIconButton(QString glyph, const QString& tooltip, bool filled, QWidget* parent)
    : RailButton(parent), m_glyph(std::move(glyph)), m_filled(filled) {
    setToolTip(tooltip);
    // The button shows only a glyph, so the tooltip text also serves as its name for assistive
    // tools.
    setAccessibleName(tooltip);
}

QColor HeaderIconButton::spinnerColor(const ThemePalette& palette) const {
    return m_filled ? wt::white() : palette.role(VisualRole::accent);
}

void HeaderIconButton::paintButton(QPainter& painter, const QRectF& base, const ThemePalette& palette) {
    // The extra inset makes room for the hover growth: a 40 pixel button has a 35 pixel box, which
    // grows about 1 pixel a side into a 2.5 pixel margin.
    const QRectF box = grown(base.adjusted(1, 1, -1, -1), isHovered());
    const QColor accent = palette.role(VisualRole::accent);
    if (m_filled) {
        // The shadow reaches 2.5 pixels below the box and none above it, so the button looks
        // raised; its alpha is 0.16 at rest and 0.25 when hovered.
        painter.fillPath(rounded(box.adjusted(-1.5, 0, 1.5, 2.5), 11),
                         withAlpha(accent, isHovered() ? 0.5 * 0.5 : 0.32 * 0.5));
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, palette.role(VisualRole::accentFill));
        fill.setColorAt(1, palette.role(VisualRole::accentFillDeep));
        painter.fillPath(rounded(box, 10), fill);
    } else {
        painter.fillPath(rounded(box, 10), isHovered() ? wt::mix(palette.role(VisualRole::surfaceRaised), accent, 0.12)
                                                       : palette.role(VisualRole::surfaceRaised));
        painter.setPen(QPen(isHovered() ? withAlpha(accent, 0.45) : palette.role(VisualRole::border), 1));
        painter.drawPath(rounded(box, 10));
    }
    if (!isBusy())
        SvgIcon::paintGlyph(painter, box, m_glyph, 18, m_filled ? wt::white() : palette.role(VisualRole::accentText));
}

ThemeToggleButton::ThemeToggleButton(QWidget* parent) : RailButton(parent) {
    setObjectName(QStringLiteral("theme_toggle_button"));
    // The controller is looked up on each press, so the button can be built before one is
    // reachable; with none, a press does nothing.
    setAction([this] {
        if (auto* controller = ThemeController::of(this))
            controller->toggle();
    });
}

// Showing or reparenting can change which controller applies, so it is looked up again then. The
// tip is refreshed on polish and show, since theme changes made before a controller is followed
// send no signal here. The event still goes on to the base class.
bool ThemeToggleButton::event(QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
        follow();
    if (event->type() == QEvent::Polish || event->type() == QEvent::Show) {
        const QString tip = ThemePalette::of(this).themeSwitchTip();
        setToolTip(tip);
        setAccessibleName(tip);
    }
    return RailButton::event(event);
}

void ThemeToggleButton::follow() {
    ThemeController* controller = ThemeController::of(this);
    // Repeated show events end here; without this check each would add another connection and the
    // handler would run several times per change.
    if (controller == m_controller)
        return;
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (controller) {
        connect(controller, &ThemeController::darkChanged, this, [this](bool dark) {
            // The tip is built from the signal's own value, so it does not depend on whether this
            // widget's palette has been updated yet.
            const QString tip = ThemePalette(dark).themeSwitchTip();
            setToolTip(tip);
            setAccessibleName(tip);
            update();
        });
    }
}

void ThemeToggleButton::paintButton(QPainter& painter, const QRectF& base, const ThemePalette& palette) {
    const QRectF box = grown(base.adjusted(1, 1, -1, -1), isHovered());
    const QColor accent = palette.role(VisualRole::accent);
    painter.fillPath(rounded(box, 10), isHovered() ? wt::mix(palette.role(VisualRole::surfaceRaised), accent, 0.12)
                                                   : palette.role(VisualRole::surfaceRaised));
    painter.setPen(QPen(isHovered() ? accent : palette.role(VisualRole::border), 1));
    painter.drawPath(rounded(box, 10));
    SvgIcon::paintGlyph(painter, box, palette.themeSwitchGlyph(), 18, palette.role(VisualRole::accentText));
}

ExportFormatButton::ExportFormatButton(QString label, QWidget* parent)
    : RailButton(parent), m_label(std::move(label)), m_icon(new ExportFormatIcon(m_label, 28, this)),
      m_fade(new QGraphicsOpacityEffect(this)) {
    setToolTip(m_label);
    setAccessibleName(m_label);
    // Presses fall through the icon to the button beneath; otherwise the child covering it would
    // receive them.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The badge's widget has room for its shadow and hover growth around the 28 square it
    // draws in its centre; that centre is the button's, or the badge is cut at its right.
    m_icon->move((28 - m_icon->width()) / 2, (28 - m_icon->height()) / 2);
    m_fade->setOpacity(1.0);
    // The effect sits on the icon alone, so fading it leaves the spinner and focus ring at full
    // strength.
    m_icon->setGraphicsEffect(m_fade);
}

// Busy wins over enabled: with both true the button is not usable. Both states are stored before
// opacity() is read, so the fade is computed from the new ones, and the icon is hidden to clear
// the space for the spinner.
void ExportFormatButton::setUsable(bool enabled, bool busy) {
    m_usable = enabled && !busy;
    setBusy(busy);
    m_icon->setVisible(!busy);
    m_fade->setOpacity(opacity());
    update();
}

// The icon child paints itself, so there is nothing to draw here unless the spinner or the focus
// ring is due.
void ExportFormatButton::paintEvent(QPaintEvent*) {
    if (!isBusy() && !widget_tokens::showsFocusRing(this))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemePalette palette = ThemePalette::of(this);
    if (isBusy())
        paintSpinner(painter, QRectF(rect()), palette.role(VisualRole::accent));
    if (widget_tokens::showsFocusRing(this))
        wt::paintFocusRing(painter, QRectF(rect()), 8, palette);
}

void ExportFormatButton::resizeEvent(QResizeEvent* event) {
    RailButton::resizeEvent(event);
    // Repeats the constructor's centring for the real size. An icon wider than the button gets a
    // negative offset and overhangs equally on both sides: 36 in 28 gives -4.
    m_icon->move((width() - m_icon->width()) / 2, (height() - m_icon->height()) / 2);
}

// Empty because this class's paintEvent does not call it; drawing added here would not appear.
void ExportFormatButton::paintButton(QPainter&, const QRectF&, const ThemePalette&) {}

} // namespace brakenvale
