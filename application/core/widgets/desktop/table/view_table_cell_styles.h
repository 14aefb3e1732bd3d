#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace brakenvale {

// The rules every table cell shares: text style, the theme's cell text colour, the colour of
// a signed value, of a buy or sell side and of a link.
class ViewTableCellStyles {
public:
    static constexpr double kDefaultFontSize = 12.5;
    static constexpr int kDefaultWeight = 600;

    // The cell font: `size` (12.5 when none) in logical pixels, `weight` (600 when none).
    static QFont getTextFont(std::optional<double> size = std::nullopt,
                             std::optional<int> weight = std::nullopt);
    // The colour a cell text really gets: the default text colours that screens pass become
    // the theme's cell text colour, the muted grey becomes the muted pair, others stay.
    static QColor resolveTextColor(std::optional<QColor> color, bool dark);
    // Positive: accent; negative: red; zero and not-a-number: the cell text colour.
    static QColor getValueColor(bool dark, double value);
    static QColor getBuySellColor(const QString& side, bool dark);
    // The colour given unless missing or the deep default blue; then the theme's link blue.
    static QColor linkColor(std::optional<QColor> color, bool dark);
};

// A font of the house family at a size in logical pixels and a CSS-like weight (100..900).
// Kept here until the theme's text styles offer a pixel-sized variant.
QFont tableFont(double pixelSize, int weight);

} // namespace brakenvale
