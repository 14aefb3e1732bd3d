/*
 * Picks text colours by theme. Each colour has an overload taking a dark flag, which does the
 * choosing, and one taking a widget, which gets the flag from isDarkMode and passes it on, so a
 * change to the flag version reaches both.
 */
#include "core/themes/app_colors.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_controller.h"

namespace brakenvale {

bool AppColors::isDarkMode(const QWidget* widget) { return ThemeController::isDark(widget); }

QColor AppColors::readableText(bool dark, const QColor& color) {
    return dark ? QColor(Qt::white) : color;
}

QColor AppColors::readableText(const QWidget* widget, const QColor& color) {
    return readableText(isDarkMode(widget), color);
}

QColor AppColors::textColor(bool dark) { return themeColor(ColorRole::primaryText, dark); }

QColor AppColors::textColor(const QWidget* widget) { return textColor(isDarkMode(widget)); }

QColor AppColors::supportiveTextColor(bool dark) {
    return themeColor(ColorRole::secondaryText, dark);
}

QColor AppColors::supportiveTextColor(const QWidget* widget) {
    return supportiveTextColor(isDarkMode(widget));
}

} // namespace brakenvale
