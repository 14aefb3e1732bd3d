#pragma once

#include <QSize>

class QWidget;

namespace brakenvale {

// The main window's first size: 70% of the size it has now, each side clamped to
// 1280..1920 x 720..1080 (bounds inclusive), never below the 1280 x 720 minimum.
QSize desktopWindowSize(QSize current);

// The size assumed when the window's size cannot be read.
inline constexpr QSize kFallbackScreenSize{1920, 1080};
inline constexpr QSize kMinimumWindowSize{1280, 720};

// Gives the main window its start-up size, minimum, title "Brakenvale", centres it on its
// screen, shows it and gives it the focus. Never fails: without a screen it keeps its size
// and is still shown.
void configureDesktopWindow(QWidget& window);

} // namespace brakenvale
