/*
 * Drives the root navigator for callers that hold only a pointer to it, checking the top route's
 * name before clearing the stack and the asking page's place before replacing a route.
 */
#include "core/router/desktop_navigation.h"

#include "core/router/navigator.h"

#include <QWidget>

namespace brakenvale {

void navigateDesktopAndClearStack(Navigator* root, const QString& routeName) {
    if (!root || isDesktopOnRoute(root, routeName))
        return;
    root->pushNamedAndRemoveAll(routeName);
}

bool isDesktopOnRoute(const Navigator* root, const QString& routeName) {
    // An empty optional never equals a name, so having no route answers false even for an empty
    // routeName.
    return desktopTopRouteName(root) == routeName;
}

std::optional<QString> desktopTopRouteName(const Navigator* root) {
    if (!root)
        return std::nullopt;
    const auto top = root->topRoute();
    if (!top || top->name.isEmpty())
        return std::nullopt;
    return top->name;
}

bool replaceDesktopRouteOfPage(Navigator* root, const QObject* page, const QString& routeName) {
    if (!root)
        return false;
    if (page) {
        auto* widget = qobject_cast<const QWidget*>(page);
        QWidget* top = root->topPage();
        // The top page itself passes, and so does a widget inside it in the same window; a page
        // that is no widget is refused.
        if (!widget || !top || (top != widget && !top->isAncestorOf(widget)))
            return false;
    }
    return root->pushReplacementNamed(routeName);
}

} // namespace brakenvale
