#pragma once

#include "core/themes/text_styles.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace brakenvale {

class ThemePalette;

// The rules every table cell shares: text style, the theme's cell text colour, the colour of
// a signed value, of a buy or sell side and of a link.
class ViewTableCellStyles {
public:
    static constexpr double kDefaultFontSize = 12.5;
    static constexpr int kDefaultWeight = 600;

    // The style of every cell text: `size` (12.5 when none) in logical pixels, the colour after
    // `resolveTextColor`, `weight` (600 when none), the rest from the house Open Sans style.
    static TextStyle getTextStyle(std::optional<double> size = std::nullopt,
                                  std::optional<QColor> color = std::nullopt,
                                  std::optional<int> weight = std::nullopt, bool dark = false);
    static TextStyle getTextStyle(std::optional<double> size, std::optional<QColor> color, std::optional<int> weight,
                                  const ThemePalette& palette);
    // The font of `getTextStyle`, for code that only measures or has its colour already.
    static QFont getTextFont(std::optional<double> size = std::nullopt,
                             std::optional<int> weight = std::nullopt);
    // The colour a cell text really gets: the default text colours that screens pass become
    // the theme's cell text colour, the muted grey becomes the muted pair, others stay.
    static QColor resolveTextColor(std::optional<QColor> color, bool dark);
    static QColor resolveTextColor(std::optional<QColor> color, const ThemePalette& palette);
    // What a cell passes as its colour to be drawn muted in the theme of the table.
    static QColor mutedCellColor();
    // Positive: accent; negative: red; zero and not-a-number: the cell text colour.
    static QColor getValueColor(bool dark, double value);
    static QColor getValueColor(const ThemePalette& palette, double value);
    static QColor getBuySellColor(const QString& side, bool dark);
    // The colour given unless missing or the deep default blue; then the theme's link blue.
    static QColor linkColor(std::optional<QColor> color, bool dark);
};

// `kNormalTextStyleOpenSans` at `args.fontSize` kept exact: the theme's style rounds sizes to
// whole pixels, and the table's texts use half sizes (12.5, 10.5) that must stay apart from the
// whole ones next to them.
TextStyle tableTextStyle(const OpenSansArgs& args);

} // namespace brakenvale
