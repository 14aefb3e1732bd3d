#pragma once
// Shared by the order ticket's files (its build and frame, its rendering of the live symbol,
// its placing of the order): the order types it offers and the label colouring they use.
#include <QColor>
#include <QLabel>
#include <QPalette>

namespace brakenvale {

// The order types of the ticket's tabs: the values sent, and the captions shown.
inline constexpr const char* kOrderTypeValues[] = {"MARKET", "LIMIT", "STOP LOSS"};
inline constexpr const char* kOrderTypeCaptions[] = {"Market", "Limit", "Stop Loss"};

// Sets the text colour of `label` (nothing when it already has it).
inline void setOrderLabelColour(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    if (p.color(QPalette::WindowText) == colour)
        return;
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

} // namespace brakenvale
