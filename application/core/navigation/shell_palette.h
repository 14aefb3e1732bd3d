#pragma once

#include <QColor>

namespace brakenvale::shell_palette {

// Colours of the desktop shell that the theme does not name; kept together so no shell widget
// holds a literal.
QColor pageBackground(bool dark);     // 0xFF121212 / 0xFFF3F5FA
QColor railSurface(bool dark);        // 0xFF1A1A1A / white
QColor onlineDot();                   // 0xFF4A86B8
QColor offlineDot();                  // 0xFFD20101
QColor lockAmber();                   // 0xFFB45309, deep enough for its icon on its wash in both themes
// The launcher's tab accents, by tab position modulo 9.
QColor launcherAccent(int tabIndex);

} // namespace brakenvale::shell_palette
