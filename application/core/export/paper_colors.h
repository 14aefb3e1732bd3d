#pragma once

#include "core/themes/theme_colors.h"

#include <QColor>

namespace brakenvale {

// The inks of an exported document. A PDF or a workbook is read on white paper, so it takes the
// light theme's colours whatever the theme of the window that asked for it.
inline QColor paperColor(ColorRole role) {
    return themeColor(role, false);
}

} // namespace brakenvale
