#pragma once

#include <QFont>
#include <QString>

class QAbstractButton;
class QColor;
class QIcon;
class QWidget;

namespace brakenvale {

// Glyphs of the Material icon font by code point (its private use area), for texts that must
// show an icon whatever other fonts the machine has: an emoji or dingbat depends on a font the
// machine may lack and then draws as a box.
enum class IconGlyph : char32_t {
    notifications = 0xE7F4,
    schedule = 0xE8B5,
    contentCopy = 0xE14D,
    check = 0xE5CA,
    close = 0xE5CD,
    arrowBack = 0xE5C4,
    arrowDropUp = 0xE5C7,
    arrowDropDown = 0xE5C5,
    expandLess = 0xE5CE,
    expandMore = 0xE5CF,
    darkMode = 0xE51C,
    lightMode = 0xE518,
    warning = 0xE002,
    radioButtonChecked = 0xE837,
};

// The application's fonts, taken from the system's font packages at their first use. A font that
// is not installed is skipped quietly: text falls back to the platform's default family.
class AppFonts {
public:
    // Registers the Material icon font and the Devanagari fallback once per process, and hands
    // Open Sans's registration to its first use (`useOpenSans`); safe to call again. Waits for
    // the reading started by readConfigurationAhead, if any. The icon font's users call it.
    static void registerAll();

    // What a first screen that draws only the platform's family needs: waits for the reading
    // started by readConfigurationAhead and hands Open Sans and its Devanagari fallback to
    // Open Sans's first use (`useOpenSans`), and the icon font to its first use, so that no font
    // file is read before that screen is painted (each is a FreeType query of the file). Safe
    // to call again, and before or after registerAll.
    static void prepareFirstScreen();

    // Starts reading the platform's font configuration on a thread of its own (on Linux,
    // fontconfig's files and caches: several milliseconds that the first registration and the
    // first text otherwise spend on the UI thread), so that it overlaps what the process does
    // before its first window (the window system's connection, the host). Called once, early in
    // main; elsewhere a no-op. The configuration is read once either way.
    static void readConfigurationAhead();

    // True when the Material icon font is available, so glyphs can be drawn by name.
    static bool hasIconFont();

    // The icon font at `pixelSize`; its glyphs are reached by their ligature names ("search").
    static QFont iconFont(double pixelSize);

    // The text that draws `glyph` in `iconFont`; empty when the icon font is not installed, so a
    // missing font leaves a blank instead of a missing-glyph box.
    static QString iconText(IconGlyph glyph);

    // Makes `button` show `glyph` in the icon font at `pixelSize` (its text and font); the
    // button's tooltip and accessible name stay what names it.
    static void showIcon(QAbstractButton* button, IconGlyph glyph, double pixelSize);

    // `glyph` drawn in `colour` as an icon `pixelSize` square, for a control that shows a
    // glyph beside its text; an empty icon without the icon font.
    static QIcon glyphIcon(IconGlyph glyph, int pixelSize, const QColor& colour);
};

// Gives `widget` `font` when it is first shown (see whenFirstShown, first_show.h): until then it
// measures in the face it inherits, which the first screen has prepared anyway, so no font
// engine is made for a face no one has seen (matching and preparing one is about 2 million
// instructions). Shown, it looks as if given `font` at once; a font set on it meanwhile is
// replaced.
void setFontWhenFirstShown(QWidget* widget, const QFont& font);

} // namespace brakenvale
