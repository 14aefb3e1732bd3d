#include "features/binary_trading/presentation/widgets/binary_colors.h"

namespace brakenvale::binary {

BinaryColors BinaryColors::forTheme(bool dark) {
    BinaryColors c;
    // On the light surfaces the tones are deeper, so that figures drawn in them read at 4.5:1.
    c.win = dark ? QColor(0x4A, 0x86, 0xB8) : QColor(0x2D, 0x65, 0x94);
    c.loss = dark ? QColor(0xD6, 0x60, 0x52) : QColor(0xA9, 0x3C, 0x2E);
    c.neutral = dark ? QColor(0x78, 0x7B, 0x86) : QColor(0x5D, 0x60, 0x69);
    // Fills under white text, the same in both themes.
    c.winFill = QColor(0x2D, 0x65, 0x94);
    c.lossFill = QColor(0xA9, 0x3C, 0x2E);
    c.link = dark ? QColor(0x3D, 0x9C, 0xF0) : QColor(0x1F, 0x6B, 0xB0);
    c.text = dark ? QColor(0xD1, 0xD4, 0xDC) : QColor(0x13, 0x17, 0x22);
    c.surface = dark ? QColor(0x0A, 0x0A, 0x0A) : QColor(0xF8, 0xF9, 0xFA);
    c.card = dark ? QColor(0x14, 0x14, 0x14) : QColor(Qt::white);
    c.border = dark ? QColor(0x2E, 0x2E, 0x2E) : QColor(0xE0, 0xE3, 0xEB);
    return c;
}

} // namespace brakenvale::binary
