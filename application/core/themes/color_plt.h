#pragma once

#include "core/themes/box_shadow.h"

#include <QColor>
#include <QList>

namespace brakenvale {

class ThemePalette;

// Light and dark colour pairs of the mobile-styled notices and controls.
class ColorPlt {
public:
    static QColor loginCardBorderFor(bool dark);
    static QColor flickerSelectedRowColor();
    static Shadow mobileDialogShadows(bool dark);
    static QColor mobileDialogBorder(bool dark);
    // Two gradient stops, top to bottom.
    static QList<QColor> mobileSheetGradient(bool dark);
    static QColor tradePanelFieldFill(bool dark);
    static QColor mobileAccentSoftFill(bool dark, const QColor& color, double darkAlpha = 0.16);
    static QColor mobileIconChipFill(bool dark, const QColor& color);
    // The fill of mobile form fields: the chip fill of the field blue in the dark theme,
    // white in the light theme.
    static QColor mobileFormFieldFill(bool dark);
    static QColor mobileButtonDisabledFill(bool dark);
    static QColor mobileNavBarBorder(bool dark);

    // The same pairs in the theme of `palette`, for widgets that hold a palette and no flag.
    static QColor loginCardBorderFor(const ThemePalette& palette);
    static Shadow mobileDialogShadows(const ThemePalette& palette);
    static QColor mobileDialogBorder(const ThemePalette& palette);
    static QList<QColor> mobileSheetGradient(const ThemePalette& palette);
    static QColor tradePanelFieldFill(const ThemePalette& palette);
    static QColor mobileAccentSoftFill(const ThemePalette& palette, const QColor& color, double darkAlpha = 0.16);
    static QColor mobileIconChipFill(const ThemePalette& palette, const QColor& color);
    static QColor mobileFormFieldFill(const ThemePalette& palette);
    static QColor mobileButtonDisabledFill(const ThemePalette& palette);
    static QColor mobileNavBarBorder(const ThemePalette& palette);
};

} // namespace brakenvale
