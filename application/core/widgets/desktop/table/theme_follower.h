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

} // namespace brakenvale
