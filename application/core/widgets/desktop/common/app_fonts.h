#pragma once

#include <QFont>
#include <QString>

namespace brakenvale {

// The application's fonts, taken from the system's font packages at start-up. A font that is
// not installed is skipped quietly: text falls back to the platform's default family.
class AppFonts {
public:
    // Registers Open Sans and the Material icon font once per process; safe to call again.
    static void registerAll();

    // True when the Material icon font is available, so glyphs can be drawn by name.
    static bool hasIconFont();

    // The icon font at `pixelSize`; its glyphs are reached by their ligature names ("search").
    static QFont iconFont(double pixelSize);
};

} // namespace brakenvale
