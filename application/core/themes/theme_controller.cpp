#include "core/themes/theme_controller.h"

#include "core/themes/focus_ring_style.h"
#include "core/themes/theme_palette.h"
#include "core/utils/soft_assert.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace brakenvale {

namespace {

// Gives the window's standard Qt colours the theme's roles, so that every control that draws
// with its palette (labels without a colour of their own, text edits, scroll areas, frames)
// reads in both themes. Controls that set colours of their own keep them.
void applyThemeToWindowPalette(QWidget* window, bool dark) {
    window->setPalette(ThemeController::themedPalette(window->palette(), dark));
}

// Set on a popup whose owner gives it a theme of its own (`ThemeController::themePopup`).
constexpr const char* kOwnThemePopupProperty = "brakenvaleOwnThemePopup";

// A combo box's list draws its entries with the colours set on the list itself (what it
// inherits from its popup counts for nothing there), so the lists inside get them explicitly.
void applyThemeToPopup(QWidget* popup, bool dark) {
    const QPalette colours = ThemeController::themedPalette(popup->palette(), dark);
    popup->setPalette(colours);
    for (QAbstractItemView* list : popup->findChildren<QAbstractItemView*>())
        list->setPalette(colours);
}

// Hands each popup, as it shows, the theme of the window it opens from: a popup is a window of
// its own and would draw with the application's palette (a combo box even sets that palette on
// its list explicitly). One filter for the process, installed with the first controller; it
// holds no state. A popup whose owner themed it itself (a chart or trading window's menu, which
// follows that window's own theme) keeps its colours.
class PopupThemeFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* popup = static_cast<QWidget*>(watched);
        if (popup->windowType() != Qt::Popup || popup->parentWidget() == nullptr)
            return false;
        if (popup->property(kOwnThemePopupProperty).toBool())
            return false;
        const ThemeController* controller = ThemeController::of(popup->parentWidget());
        if (controller == nullptr)
            return false;
        applyThemeToPopup(popup, controller->isDark());
        return false;
    }
};

void installPopupThemeFilter() {
    static bool installed = false;
    if (installed || QCoreApplication::instance() == nullptr)
        return;
    installed = true;
    QCoreApplication::instance()->installEventFilter(new PopupThemeFilter(QCoreApplication::instance()));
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
    FocusRingStyle::install();
    applyThemeToWindowPalette(window, m_dark);
    installPopupThemeFilter();
}

QPalette ThemeController::themedPalette(const QPalette& base, bool dark) {
    const ThemePalette theme(dark);
    QPalette colours = base;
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
        // White text on the selection (a chosen row, a menu's current entry) needs the deeper fill.
        colours.setColor(group, QPalette::Highlight, theme.role(VisualRole::accentFill));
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
    return colours;
}

void ThemeController::themePopup(QWidget* popup, bool dark) {
    if (popup == nullptr)
        return;
    popup->setProperty(kOwnThemePopupProperty, true);
    applyThemeToPopup(popup, dark);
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
