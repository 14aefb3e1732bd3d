#include "core/router/desktop_navigation.h"

#include "core/router/navigator.h"

namespace brakenvale {

void navigateDesktopAndClearStack(Navigator* root, const QString& routeName) {
    if (!root || isDesktopOnRoute(root, routeName))
        return;
    root->pushNamedAndRemoveAll(routeName);
}

bool isDesktopOnRoute(const Navigator* root, const QString& routeName) {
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

} // namespace brakenvale
