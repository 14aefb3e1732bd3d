#pragma once

#include <QColor>

class QWidget;

namespace brakenvale {

// The theme test and the primary text colours. `isDarkMode(widget)` is the one test of the
// theme the application makes; the overloads taking a flag serve controls that are told to
// force the dark look, and pure code that has no widget.
class AppColors {
public:
    static bool isDarkMode(const QWidget* widget);

    // White in the dark theme, else `color` itself (alpha included).
    static QColor readableText(bool dark, const QColor& color);
    static QColor readableText(const QWidget* widget, const QColor& color);

    static QColor textColor(bool dark);
    static QColor textColor(const QWidget* widget);

    static QColor supportiveTextColor(bool dark);
    static QColor supportiveTextColor(const QWidget* widget);
};

} // namespace brakenvale
