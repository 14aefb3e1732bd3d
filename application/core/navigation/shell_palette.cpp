/*
 * Gives the shell its colours: two are looked up in the theme palette for the brightness asked,
 * the others are fixed opaque values. Nothing is kept between calls.
 */
#include "core/navigation/shell_palette.h"

#include "core/themes/theme_palette.h"

#include <array>

namespace brakenvale::shell_palette {

QColor pageBackground(bool dark) {
    return ThemePalette(dark).role(VisualRole::pageBackground);
}
QColor railSurface(bool dark) {
    return ThemePalette(dark).role(VisualRole::surface);
}
QColor onlineDot() { return QColor::fromRgba(0xFF4A86B8); }
QColor offlineDot() { return QColor::fromRgba(0xFFD20101); }
QColor lockAmber() {
    return QColor::fromRgba(0xFFB45309);
}

QColor launcherAccent(int tabIndex) {
    static constexpr std::array<QRgb, 9> accents{0xFF2F6BFF, 0xFF8B5CFF, 0xFF14B8A6, 0xFFF59E0B, 0xFFEC4899,
                                                 0xFF06B6D4, 0xFF22C55E, 0xFFEF4444, 0xFF6366F1};
    // Signed, so a negative position is not turned into a huge unsigned number before the
    // remainder.
    const int count = static_cast<int>(accents.size());
    // Position 9 wraps to 0; -1 gives -1, then 8, the last accent.
    return QColor::fromRgba(accents[static_cast<std::size_t>(((tabIndex % count) + count) % count)]);
}

} // namespace brakenvale::shell_palette
