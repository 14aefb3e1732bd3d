#include "core/themes/theme_controller.h"

#include "core/utils/soft_assert.h"

#include <QWidget>

namespace brakenvale {

ThemeController::ThemeController(bool dark, QObject* parent) : QObject(parent), m_dark(dark) {}

void ThemeController::setDark(bool dark) {
    if (dark == m_dark)
        return;
    m_dark = dark;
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
