#pragma once

#include <QColor>

namespace brakenvale::binary {

// The colours that carry meaning in binary trading (win and UP blue, loss and DOWN red, neutral
// grey) and its own surfaces per theme. Fixed per theme like the dashboard's series colours: no
// other screen draws them.
struct BinaryColors {
    QColor win;
    QColor loss;
    QColor neutral;
    QColor text;
    QColor surface;
    QColor card;
    QColor border;
    QColor link;
    QColor winFill;
    QColor lossFill;
    static BinaryColors forTheme(bool dark);
};

} // namespace brakenvale::binary
