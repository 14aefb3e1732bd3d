#pragma once

#include "core/themes/theme_colors.h"

#include <QColor>

namespace brakenvale {

// The colours of the sign-in pages that stay those of the light theme whatever the application's
// theme: the desktop sign-in page and the controls it shows always draw light (its white card on
// the blue backdrop is one look), and the brand blues behind white labels are the same on every
// sign-in page.
inline QColor signInColor(ColorRole role) {
    return themeColor(role, false);
}

} // namespace brakenvale
