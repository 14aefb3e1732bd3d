#pragma once

#include "core/themes/theme_colors.h"

#include <QColor>
#include <QPalette>
#include <QStyle>

namespace brakenvale {

// The colours of the sign-in pages that stay those of the light theme whatever the application's
// theme: the desktop sign-in page and the controls it shows always draw light (its white card on
// the blue backdrop is one look), and the brand blues behind white labels are the same on every
// sign-in page.
inline QColor signInColor(ColorRole role) {
    return themeColor(role, false);
}

// Gives `palette` the selection colours of `style`'s own palette, whatever the window's theme:
// the sign-in card draws its text fields' selections so.
inline void useStandardSelection(QPalette& palette, const QStyle& style) {
    const QPalette standard = style.standardPalette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setBrush(group, role, standard.brush(group, role));
    }
}

} // namespace brakenvale
