/*
 * Re-runs a widget's colouring when the theme in effect at it changes. The widget's own show and
 * reparent events and the controller's signal end in one comparison with the last palette
 * reported, so repeated triggers cause no repeated work. Text roles build on this: the role sits
 * in a widget property, and the follower's callback reads it back.
 */
#include "core/themes/theme_follower.h"

#include "core/themes/theme_controller.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace brakenvale {

ThemeFollower::ThemeFollower(QWidget* widget, std::function<void()> changed)
    : QObject(widget), m_widget(widget), m_changed(std::move(changed)) {
    widget->installEventFilter(this);
    rebind();
    // Records the starting theme without running the callback, so the creator does the first
    // colouring itself, as setTextRole does.
    m_last = palette();
}

ThemePalette ThemeFollower::palette() const {
    return m_controller ? m_controller->palette() : ThemePalette();
}

bool ThemeFollower::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_widget && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)) {
        rebind();
        notifyIfChanged();
    }
    return QObject::eventFilter(watched, event);
}

void ThemeFollower::rebind() {
    ThemeController* found = ThemeController::of(m_widget);
    if (found == m_controller)
        return;
    // Without this, a widget moved to another window would still react to the one it left.
    disconnect(m_connection);
    m_controller = found;
    if (found)
        m_connection = connect(found, &ThemeController::darkChanged, this, [this] { notifyIfChanged(); });
}

void ThemeFollower::notifyIfChanged() {
    const ThemePalette now = palette();
    if (now == m_last)
        return;
    // Stored before the callback runs, so a callback that leads back here finds nothing changed.
    m_last = now;
    if (m_changed)
        m_changed();
}

namespace {

constexpr const char* kTextRoleProperty = "brakenvaleTextRole";

void paintTextRole(QWidget* widget, const ThemePalette& theme) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, theme.role(VisualRole(widget->property(kTextRoleProperty).toInt())));
    widget->setPalette(colours);
}

} // namespace

void setTextRole(QWidget* widget, VisualRole role) {
    if (widget == nullptr)
        return;
    // A valid property means a follower exists already; it reads the role afresh on each run, so a
    // second one is not needed.
    const bool followed = widget->property(kTextRoleProperty).isValid();
    widget->setProperty(kTextRoleProperty, int(role));
    if (followed) {
        paintTextRole(widget, ThemePalette::of(widget));
        return;
    }
    new ThemeFollower(widget, [widget] { paintTextRole(widget, ThemePalette::of(widget)); });
    paintTextRole(widget, ThemePalette::of(widget));
}

} // namespace brakenvale
