#pragma once

#include <QColor>

namespace brakenvale::binary {

// The colours that carry meaning in binary trading (win and UP blue, loss and DOWN red, neutral
// grey) and its own surfaces, from the trading roles of the theme (which a chart window's trading
// chrome shares).
struct BinaryColors {
    QColor win{};
    QColor loss{};
    QColor neutral{};
    QColor text{};
    QColor surface{};
    QColor card{};
    QColor border{};
    QColor link{};
    QColor winFill{};
    QColor lossFill{};
    static BinaryColors forTheme(bool dark);
};

} // namespace brakenvale::binary
