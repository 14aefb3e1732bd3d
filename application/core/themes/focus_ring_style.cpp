#include "core/themes/focus_ring_style.h"

#include "core/themes/theme_palette.h"

#include <QApplication>
#include <QPainter>
#include <QPen>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace brakenvale {

FocusRingStyle::FocusRingStyle(QStyle* base) : QProxyStyle(base) {}

void FocusRingStyle::install() {
    if (!qApp || dynamic_cast<FocusRingStyle*>(QApplication::style()))
        return;
    // A fresh copy of the style in use, which the proxy owns; the application owns the proxy.
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    QApplication::setStyle(new FocusRingStyle(base));
}

void FocusRingStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const {
    if (element == PE_FrameLineEdit && option && painter && !(option->state & State_HasFocus)) {
        // The platform darkens the card's own colour for a field's outline (1.1:1 on a dark
        // card): a resting field is outlined in the theme's field border, at 3:1, instead.
        const ThemePalette palette = widget ? ThemePalette::of(widget) : ThemePalette(false);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(palette.role(VisualRole::fieldBorder), 1));
        painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        painter->restore();
        return;
    }
    if (element == PE_FrameLineEdit && option && painter) {
        // A focused field's outline is the platform's tint of the highlight, too faint to follow
        // the keys by: once they brought the keyboard here, the ring goes over it.
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        paintRing(option, painter, widget);
        return;
    }
    if (element != PE_FrameFocusRect || !option || !painter) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    paintRing(option, painter, widget);
}

void FocusRingStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    // The platform draws a plain button's focus as a tint of its outline (too faint on a
    // light card), not through the focus frame: the ring goes over it.
    if (element == CE_PushButton && option && painter && (option->state & State_HasFocus))
        paintRing(option, painter, widget);
}

void FocusRingStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                        const QWidget* widget) const {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    // A plain list box's focus is the same faint tint of its outline.
    if (control == CC_ComboBox && option && painter && (option->state & State_HasFocus))
        paintRing(option, painter, widget);
}

void FocusRingStyle::paintRing(const QStyleOption* option, QPainter* painter, const QWidget* widget) {
    // Only a focus the keyboard brought is shown, as the platform style does.
    if (!(option->state & State_KeyboardFocusChange))
        return;
    const ThemePalette palette = widget ? ThemePalette::of(widget) : ThemePalette(false);
    // The ring hugs the control's own edge where the frame would lie inside its padding.
    QRectF box = widget ? QRectF(widget->rect()) : QRectF(option->rect);
    if (!box.contains(QRectF(option->rect)))
        box = QRectF(option->rect);
    const double radius = std::min(8.0, std::min(box.width(), box.height()) / 2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(palette.role(VisualRole::focus), 2));
    painter->drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    painter->setPen(QPen(palette.role(VisualRole::focusInner), 1));
    const double inner = std::max(0.0, radius - 2);
    painter->drawRoundedRect(box.adjusted(2.5, 2.5, -2.5, -2.5), inner, inner);
    painter->restore();
}

} // namespace brakenvale
