/*
 * Builds the colour set for one theme by reading the trading roles from a palette, except for the
 * two button fills, which are fixed. A set is plain data made anew on each call, so one already
 * taken does not follow a later theme switch.
 */
#include "features/binary_trading/presentation/widgets/binary_colors.h"

#include "core/themes/theme_palette.h"

namespace brakenvale::binary {

BinaryColors BinaryColors::forTheme(bool dark) {
    const ThemePalette palette(dark);
    BinaryColors c;
    c.win = palette.role(VisualRole::tradingWin);
    c.loss = palette.role(VisualRole::tradingLoss);
    c.neutral = palette.role(VisualRole::tradingNeutral);
    // Fills under white text, the same in both themes.
    c.winFill = QColor(0x2D, 0x65, 0x94);
    c.lossFill = QColor(0xA9, 0x3C, 0x2E);
    c.link = palette.role(VisualRole::tradingLink);
    c.text = palette.role(VisualRole::tradingText);
    c.surface = palette.role(VisualRole::tradingSurface);
    c.card = palette.role(VisualRole::tradingCard);
    c.border = palette.role(VisualRole::tradingBorder);
    return c;
}

} // namespace brakenvale::binary
