/*
 * Passes the route names from the navigator's replace and pop signals to the open pages, as long
 * as these exist.
 */
#include "core/observers/desktop_open_pages_observer.h"

#include "core/navigation/desktop_open_pages.h"
#include "core/router/navigator.h"

#include <QPointer>

namespace brakenvale {

DesktopOpenPagesObserver::DesktopOpenPagesObserver(Navigator& navigator, DesktopOpenPages& pages, QObject* parent)
    : QObject(parent) {
    // The pages may be destroyed before this observer; the guard then turns the handlers into
    // no-ops.
    QPointer<DesktopOpenPages> guard(&pages);
    connect(&navigator, &Navigator::didReplace, this, [guard](const RouteInfo& route, const RouteInfo&) {
        if (guard)
            guard->activate(route.name);
    });
    connect(&navigator, &Navigator::didPop, this, [guard](const RouteInfo&, const std::optional<RouteInfo>& top) {
        if (guard && top)
            guard->activate(top->name);
    });
}

} // namespace brakenvale
