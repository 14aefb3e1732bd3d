#pragma once

#include "core/themes/theme_palette.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace brakenvale {

class ThemeController;

// Keeps one widget in step with the theme controller of the window that holds it. The
// controller is looked up again whenever the widget is shown or given another parent (a
// control is usually built before it is placed in a window); `changed` runs when the theme in
// effect at the widget flips, whether the window's flag changed or another window took it in.
class ThemeFollower : public QObject {
public:
    ThemeFollower(QWidget* widget, std::function<void()> changed);

    // The window's theme at the widget: the light one while no controller is found.
    ThemePalette palette() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebind();
    void notifyIfChanged();

    QWidget* m_widget;
    std::function<void()> m_changed;
    QPointer<ThemeController> m_controller;
    QMetaObject::Connection m_connection;
    ThemePalette m_last;
};

// Gives `widget`'s text (its palette's window text) the colour of `role` in the theme of its
// window, now and whenever that theme reaches it or flips: the way for a widget made before it
// is placed in its window. A later call changes the role.
void setTextRole(QWidget* widget, VisualRole role);

} // namespace brakenvale
