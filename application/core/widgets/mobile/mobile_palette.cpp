/*
 * Gives the mobile widgets their colours, some as fixed values that are the same in both themes
 * and others looked up as a role in ThemePalette for the theme asked for.
 */
#include "core/widgets/mobile/mobile_palette.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"

namespace brakenvale {

// The constants are read as alpha, red, green, blue; fromRgba keeps the alpha byte, so the leading
// FF makes the colour opaque.
QColor MobilePalette::white() {
    return QColor::fromRgba(0xFFFFFFFF);
}
QColor MobilePalette::black() {
    return QColor::fromRgba(0xFF000000);
}
QColor MobilePalette::successMessageText() {
    return QColor::fromRgba(0xFF757575);
}

QColor MobilePalette::cursor() {
    return QColor::fromRgba(0xFF222323);
}
QColor MobilePalette::errorCursor() {
    return QColor::fromRgba(0xFFE05E50);
}
QColor MobilePalette::errorText() {
    return QColor::fromRgba(0xFFE05E50);
}

QColor MobilePalette::dropdownBorder() {
    return QColor::fromRgba(0xFF222323);
}

QColor MobilePalette::buttonRed() {
    return QColor::fromRgba(0xFFD66052);
}
// Builds a palette for the given flag on each call, so the result follows the argument and not the
// theme of some widget.
QColor MobilePalette::buttonPrimary(bool dark) {
    return ThemePalette(dark).role(VisualRole::mobilePrimaryButton);
}
QColor MobilePalette::buttonPrimaryLabelOnDark() {
    return QColor::fromRgba(0xFF121212);
}
QColor MobilePalette::buttonDisabledLabel() {
    return QColor::fromRgba(0xFFA1A9B1);
}

QColor MobilePalette::scaffoldBackground(bool dark, bool fixedLight) {
    return scaffoldBackground(ThemePalette(dark), fixedLight);
}

// fixedLight wins over the palette: even a dark palette then yields the light grey. The overload
// taking a flag ends here too, so the rule lives in one place.
QColor MobilePalette::scaffoldBackground(const ThemePalette& palette, bool fixedLight) {
    if (fixedLight)
        return QColor::fromRgba(0xFFF2F3F4);
    return palette.role(VisualRole::mobileScaffold);
}

QColor MobilePalette::emptyStateText(bool dark) {
    return ThemePalette(dark).role(VisualRole::emptyStateText);
}

QColor MobilePalette::sheetHandle(bool dark) {
    return ThemePalette(dark).role(VisualRole::sheetHandle);
}
QColor MobilePalette::offlineRed() {
    return QColor::fromRgba(0xFFD20101);
}
QColor MobilePalette::offlineSignShade() {
    return QColor::fromRgba(0xFF222323);
}

} // namespace brakenvale
