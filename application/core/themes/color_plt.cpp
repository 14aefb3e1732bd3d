/*
 * Supplies fixed interface colours, gradients and shadows for the dark and light themes. The
 * overloads taking a flag hold the values; those taking a ThemePalette only read isDark from it
 * and forward, so a value is changed in one place. Hex literals are read by fromRgba as alpha,
 * red, green, blue, hence the leading FF for opaque.
 */
#include "core/themes/color_plt.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"

namespace brakenvale {

namespace {

constexpr QColor kPltWhite(0xFF, 0xFF, 0xFF, 0xFF);
constexpr QColor kPltBlack(0x00, 0x00, 0x00, 0xFF);

} // namespace

QColor ColorPlt::loginCardBorderFor(bool dark) {
    return dark ? QColor::fromRgba(0xFF333333) : withOpacity(kPltWhite, 0.9);
}

QColor ColorPlt::flickerSelectedRowColor() {
    return withOpacity(QColor::fromRgba(0xFF2173FD), 0.5);
}

// One shadow, 8 down with a blur of 24. paintShadow turns that blur into 12 layers and reserves 24
// / 2 + 8 + 1 = 21 pixels around the box.
Shadow ColorPlt::mobileDialogShadows(bool dark) {
    return {BoxShadow{withOpacity(kPltBlack, dark ? 0.45 : 0.12), QPointF(0, 8), 24}};
}

QColor ColorPlt::mobileDialogBorder(bool dark) {
    return dark ? withOpacity(kPltWhite, 0.1) : QColor::fromRgba(0xFFE2E8F0);
}

QList<QColor> ColorPlt::mobileSheetGradient(bool dark) {
    // The dark colour is given twice so that the list holds two entries in both themes.
    if (dark)
        return {QColor::fromRgba(0xFF1A1A1A), QColor::fromRgba(0xFF1A1A1A)};
    return {kPltWhite, QColor::fromRgba(0xFFFAFAFA)};
}

QColor ColorPlt::tradePanelFieldFill(bool dark) {
    return dark ? withOpacity(kPltWhite, 0.07) : QColor::fromRgba(0xFFF2F3F4);
}

// `darkAlpha` counts only in the dark theme; the light one uses 0.1 whatever is passed.
QColor ColorPlt::mobileAccentSoftFill(bool dark, const QColor& color, double darkAlpha) {
    return withOpacity(color, dark ? darkAlpha : 0.1);
}

QColor ColorPlt::mobileIconChipFill(bool dark, const QColor& color) {
    return mobileAccentSoftFill(dark, color, 0.14);
}

// The dark fill goes through mobileIconChipFill, so changing the 0.14 there also changes form
// fields.
QColor ColorPlt::mobileFormFieldFill(bool dark) {
    return dark ? mobileIconChipFill(true, QColor::fromRgba(0xFF4A86B8)) : kPltWhite;
}

// Both themes share one base: solid in the dark, a faint 0.08 tint in the light.
QColor ColorPlt::mobileButtonDisabledFill(bool dark) {
    const QColor base = QColor::fromRgba(0xFF313132);
    return dark ? base : withOpacity(base, 0.08);
}

QColor ColorPlt::mobileNavBarBorder(bool dark) {
    return dark ? withOpacity(kPltWhite, 0.18) : QColor::fromRgba(0xFFE2E8F0);
}

// From here on the palette's own colours have no influence; two palettes with the same isDark give
// the same result.
QColor ColorPlt::loginCardBorderFor(const ThemePalette& palette) {
    return loginCardBorderFor(palette.isDark());
}
Shadow ColorPlt::mobileDialogShadows(const ThemePalette& palette) {
    return mobileDialogShadows(palette.isDark());
}
QColor ColorPlt::mobileDialogBorder(const ThemePalette& palette) {
    return mobileDialogBorder(palette.isDark());
}
QList<QColor> ColorPlt::mobileSheetGradient(const ThemePalette& palette) {
    return mobileSheetGradient(palette.isDark());
}
QColor ColorPlt::tradePanelFieldFill(const ThemePalette& palette) {
    return tradePanelFieldFill(palette.isDark());
}
QColor ColorPlt::mobileAccentSoftFill(const ThemePalette& palette, const QColor& color, double darkAlpha) {
    return mobileAccentSoftFill(palette.isDark(), color, darkAlpha);
}
QColor ColorPlt::mobileIconChipFill(const ThemePalette& palette, const QColor& color) {
    return mobileIconChipFill(palette.isDark(), color);
}
QColor ColorPlt::mobileFormFieldFill(const ThemePalette& palette) {
    return mobileFormFieldFill(palette.isDark());
}
QColor ColorPlt::mobileButtonDisabledFill(const ThemePalette& palette) {
    return mobileButtonDisabledFill(palette.isDark());
}
QColor ColorPlt::mobileNavBarBorder(const ThemePalette& palette) {
    return mobileNavBarBorder(palette.isDark());
}

} // namespace brakenvale
