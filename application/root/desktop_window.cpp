#include "root/desktop_window.h"

#include "root/startup_logging.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace brakenvale {

QSize desktopWindowSize(QSize current) {
    if (!current.isValid() || current.isEmpty())
        current = kFallbackScreenSize;
    const int width = std::clamp(int(std::lround(current.width() * 0.7)), 1280, 1920);
    const int height = std::clamp(int(std::lround(current.height() * 0.7)), 720, 1080);
    return QSize(width, height);
}

void configureDesktopWindow(QWidget& window) {
    window.setMinimumSize(kMinimumWindowSize);
    window.setWindowTitle(QStringLiteral("Brakenvale"));
    // The screen the window is on stands for "the window's current size": the host opens the
    // window at its default size, and the rule scales from what the monitor offers.
    if (QScreen* screen = window.screen()) {
        const QRect available = screen->availableGeometry();
        const QSize size = desktopWindowSize(available.size());
        window.resize(size);
        QRect frame(QPoint(), size);
        frame.moveCenter(available.center());
        window.move(frame.topLeft());
    } else {
        logStartup(QStringLiteral("Desktop window setup failed or timed out: no screen"));
    }
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace brakenvale
