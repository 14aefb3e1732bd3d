#pragma once

#include <QProxyStyle>

namespace brakenvale {

// The application's style with the theme's keyboard focus ring in place of the platform's faint
// focus frame or tinted outline: a control the style draws (a push button, plain or under a style
// sheet, a check box, a list box, a text field) shows, once the person moves by keys, the ring the
// custom-drawn controls wear: a line of the theme's focus role with an inner line of its inner
// role, so that it reads at 3:1 or better against the surface round it and against a filled button
// beneath it, in both themes. Everything else is the platform style's own drawing.
class FocusRingStyle final : public QProxyStyle {
public:
    // Wraps the application's style once; a later call finds it installed and does nothing.
    static void install();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

private:
    explicit FocusRingStyle(QStyle* base);
    // The theme's ring round the control that has the keyboard, once the keyboard brought it.
    static void paintRing(const QStyleOption* option, QPainter* painter, const QWidget* widget);
};

} // namespace brakenvale
