/*
 * Turns the size, weight and colour a screen asks for into the font and colour a table cell is
 * drawn with. Absent values fall back to defaults, and some colours are read as requests for a
 * theme role instead of being drawn as given. The overloads taking `dark` build a palette and hand
 * over to the palette ones, so each rule stands in one place.
 */
#include "core/widgets/desktop/table/view_table_cell_styles.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/table/cell_content.h"

#include <cmath>

namespace brakenvale {

namespace {

// Colours that screens pass to mean "the ordinary text colour" (inputs of the rule, not
// colours that are drawn).
constexpr QRgb kDefaultTextColors[] = {0xFF1F4A66, 0xFF131313, 0xFF000000, 0xFF25295C, 0xFFFFFFFF};
// The colour a screen passes for a muted cell (`mutedCellColor`): drawn in the muted text of the
// theme the table paints in.
constexpr QRgb kMutedInput = 0xFF788088;

} // namespace

TextStyle tableTextStyle(const OpenSansArgs& args) {
    TextStyle style = kNormalTextStyleOpenSans(args);
    style.font.setStyleHint(QFont::SansSerif);
    // QFont holds pixel sizes as whole numbers, so a fractional size is set in points: 10.5 pixels
    // become 7.875 points.
    if (args.fontSize != std::round(args.fontSize)) {
        // Logical pixels to points at the 96-dpi logical resolution of desktop windows.
        style.font.setPointSizeF(args.fontSize * 72.0 / 96.0);
    }
    return style;
}

TextStyle ViewTableCellStyles::getTextStyle(std::optional<double> size, std::optional<QColor> color,
                                            std::optional<int> weight, bool dark) {
    return getTextStyle(size, color, weight, ThemePalette(dark));
}

TextStyle ViewTableCellStyles::getTextStyle(std::optional<double> size, std::optional<QColor> color,
                                            std::optional<int> weight, const ThemePalette& palette) {
    OpenSansArgs args;
    args.fontSize = size.value_or(kDefaultFontSize);
    args.fontWeight = weight.value_or(kDefaultWeight);
    args.color = resolveTextColor(color, palette);
    return tableTextStyle(args);
}

QFont ViewTableCellStyles::getTextFont(std::optional<double> size, std::optional<int> weight) {
    return getTextStyle(size, std::nullopt, weight).font;
}

QColor ViewTableCellStyles::resolveTextColor(std::optional<QColor> color, bool dark) {
    return resolveTextColor(color, ThemePalette(dark));
}

QColor ViewTableCellStyles::resolveTextColor(std::optional<QColor> color, const ThemePalette& palette) {
    if (!color)
        return palette.color(ColorRole::cellText);
    // The comparison includes alpha: opaque black becomes the theme's cell text, while
    // half-transparent black is drawn as passed. Opaque white is also a default, so it does not
    // come out as white unless the theme's text is.
    const QRgb rgba = color->rgba();
    for (QRgb def : kDefaultTextColors) {
        if (rgba == def)
            return palette.color(ColorRole::cellText);
    }
    if (rgba == kMutedInput)
        return palette.role(VisualRole::mutedText);
    return *color;
}

// A marker more than a colour: resolveTextColor swaps it for the theme's muted text. It must stay
// out of the default list, which is checked first.
QColor ViewTableCellStyles::mutedCellColor() {
    return QColor::fromRgba(kMutedInput);
}

QColor ViewTableCellStyles::getValueColor(bool dark, double value) {
    return getValueColor(ThemePalette(dark), value);
}

QColor ViewTableCellStyles::getValueColor(const ThemePalette& palette, double value) {
    // NaN has to be caught here, as it fails `value > 0` and would be coloured as negative.
    if (std::isnan(value) || value == 0)
        return palette.color(ColorRole::cellText);
    return palette.role(value > 0 ? VisualRole::accentText : VisualRole::negative);
}

QColor ViewTableCellStyles::getBuySellColor(const QString& side, bool dark) {
    return ThemePalette(dark).role(isBuySide(side) ? VisualRole::accentText : VisualRole::negative);
}

// Colours other than this theme's deep blue are kept as passed, without resolveTextColor, so a
// black link stays black.
QColor ViewTableCellStyles::linkColor(std::optional<QColor> color, bool dark) {
    if (!color || color->rgba() == themeColor(ColorRole::brandDeepBlue, dark).rgba())
        return ThemePalette(dark).role(VisualRole::accentText);
    return *color;
}

} // namespace brakenvale
