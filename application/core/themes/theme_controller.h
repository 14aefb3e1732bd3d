#pragma once

#include "core/themes/theme_palette.h"

#include <QObject>
#include <QPalette>
#include <QPointer>

class QWidget;

namespace brakenvale {

// The theme mode of one window: light or dark, and a signal when it flips. One controller
// per window (the main window follows the shell's theme state; chart and trading windows set
// their own). A controller attached to a window is found from any widget inside it, so a
// control asks `ThemeController::isDark(this)` while it paints; widgets that must repaint on
// a change connect to `darkChanged`.
class ThemeController : public QObject {
    Q_OBJECT

public:
    explicit ThemeController(bool dark = false, QObject* parent = nullptr);

    bool isDark() const { return m_dark; }
    // The roles of this controller's theme.
    ThemePalette palette() const { return ThemePalette(m_dark); }
    void setDark(bool dark);
    void toggle() { setDark(!m_dark); }

    // Makes this controller the one of `window` (it becomes a child of the window and lives
    // as long as it). A window has at most one controller; attaching a second replaces none
    // and is a programmer error.
    void attachTo(QWidget* window);

    // The controller of the window that holds `widget` (walking out through the windows that
    // own popups), or nullptr when none is attached.
    static ThemeController* of(const QWidget* widget);

    // The theme in effect at `widget`: false (light) when no controller is attached.
    static bool isDark(const QWidget* widget);

    // `base` with the standard Qt colours taken from the theme's roles (windows, fields, buttons,
    // texts, the selection), so controls that draw with their palette read in that theme.
    static QPalette themedPalette(const QPalette& base, bool dark);

    // Gives a popup (a menu, a combo box's list) the theme's standard colours. Qt gives a window
    // the application's palette, not its parent's, so a popup of a window whose theme is its own
    // (a chart or trading window) takes it from here; popups of a window with a controller take
    // their window's theme by themselves whenever they show.
    static void themePopup(QWidget* popup, bool dark);

Q_SIGNALS:
    void darkChanged(bool dark);

private:
    bool m_dark;
};

} // namespace brakenvale
