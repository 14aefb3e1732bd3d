#pragma once

#include <QString>

#include <chrono>

class QWidget;

namespace brakenvale {

// A short confirmation card in the bottom-right corner of the window that removes itself after
// a moment, without blocking the screen. Cards shown in quick succession lie on top of each
// other, each removing itself.
class SuccessDialog {
public:
    static constexpr std::chrono::milliseconds kLifetime{2000};

    // Puts the card on the overlay of the window that holds `context` and returns at once.
    // The card belongs to the window, so closing the screen that asked for it does not cut its
    // time short. A null `context` shows nothing.
    static void show(QWidget* context, const QString& message, const QString& title = QStringLiteral("Successful !"),
                     std::chrono::milliseconds lifetime = kLifetime);
};

} // namespace brakenvale
