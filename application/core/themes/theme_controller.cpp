#include "core/themes/theme_controller.h"

#include "core/themes/theme_palette.h"
#include "core/utils/soft_assert.h"

#include <QPalette>
#include <QWidget>

namespace brakenvale {

namespace {

// Gives the window's standard Qt colours the theme's roles, so that every control that draws
// with its palette (labels without a colour of their own, text edits, scroll areas, frames)
// reads in both themes. Controls that set colours of their own keep them.
void applyThemeToWindowPalette(QWidget* window, bool dark) {
    const ThemePalette theme(dark);
    QPalette colours = window->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Window, theme.role(VisualRole::surface));
        colours.setColor(group, QPalette::Base, theme.role(VisualRole::surface));
        colours.setColor(group, QPalette::AlternateBase, theme.role(VisualRole::surfaceRaised));
        colours.setColor(group, QPalette::Button, theme.role(VisualRole::surfaceRaised));
        colours.setColor(group, QPalette::Light, theme.role(VisualRole::surfaceRaised));
        colours.setColor(group, QPalette::Midlight, theme.role(VisualRole::border));
        colours.setColor(group, QPalette::Mid, theme.role(VisualRole::border));
        colours.setColor(group, QPalette::Dark, theme.role(VisualRole::border));
        colours.setColor(group, QPalette::Shadow, theme.role(VisualRole::border));
        colours.setColor(group, QPalette::Highlight, theme.role(VisualRole::accent));
        colours.setColor(group, QPalette::HighlightedText, theme.color(ColorRole::onAccent));
        colours.setColor(group, QPalette::BrightText, theme.color(ColorRole::onAccent));
        colours.setColor(group, QPalette::Link, theme.role(VisualRole::accent));
        colours.setColor(group, QPalette::PlaceholderText, theme.role(VisualRole::muted));
        // Disabled texts are muted; they carry no information a person must read to go on.
        const QColor ink = group == QPalette::Disabled ? theme.role(VisualRole::muted) : theme.role(VisualRole::text);
        colours.setColor(group, QPalette::WindowText, ink);
        colours.setColor(group, QPalette::Text, ink);
        colours.setColor(group, QPalette::ButtonText, ink);
    }
    window->setPalette(colours);
}

} // namespace

ThemeController::ThemeController(bool dark, QObject* parent) : QObject(parent), m_dark(dark) {}

void ThemeController::setDark(bool dark) {
    if (dark == m_dark)
        return;
    m_dark = dark;
    if (auto* window = qobject_cast<QWidget*>(parent()))
        applyThemeToWindowPalette(window, m_dark);
    Q_EMIT darkChanged(m_dark);
}

void ThemeController::attachTo(QWidget* window) {
    BV_SOFT_ASSERT(window != nullptr, "a theme controller needs a window");
    if (window == nullptr)
        return;
    ThemeController* existing =
        window->findChild<ThemeController*>(QString(), Qt::FindDirectChildrenOnly);
    BV_SOFT_ASSERT(existing == nullptr || existing == this, "a window has one theme controller");
    if (existing != nullptr && existing != this)
        return;
    setParent(window);
    applyThemeToWindowPalette(window, m_dark);
}

ThemeController* ThemeController::of(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr;) {
        const QWidget* window = w->window();
        if (auto* controller =
                window->findChild<ThemeController*>(QString(), Qt::FindDirectChildrenOnly))
            return controller;
        w = window->parentWidget();
    }
    return nullptr;
}

bool ThemeController::isDark(const QWidget* widget) {
    const ThemeController* controller = of(widget);
    return controller != nullptr && controller->isDark();
}

} // namespace brakenvale
