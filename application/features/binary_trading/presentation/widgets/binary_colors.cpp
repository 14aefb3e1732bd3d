#include "features/binary_trading/presentation/widgets/binary_colors.h"

namespace brakenvale::binary {

BinaryColors BinaryColors::forTheme(bool dark) {
    BinaryColors c;
    c.win = QColor(0x4A, 0x86, 0xB8);
    c.loss = QColor(0xD6, 0x60, 0x52);
    c.neutral = QColor(0x78, 0x7B, 0x86);
    c.link = QColor(0x3D, 0x9C, 0xF0);
    c.text = dark ? QColor(0xD1, 0xD4, 0xDC) : QColor(0x13, 0x17, 0x22);
    c.surface = dark ? QColor(0x0A, 0x0A, 0x0A) : QColor(0xF8, 0xF9, 0xFA);
    c.card = dark ? QColor(0x14, 0x14, 0x14) : QColor(Qt::white);
    c.border = dark ? QColor(0x2E, 0x2E, 0x2E) : QColor(0xE0, 0xE3, 0xEB);
    return c;
}

} // namespace brakenvale::binary
