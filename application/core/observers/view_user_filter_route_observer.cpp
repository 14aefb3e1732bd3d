/*
 * Listens to the navigator's replacements and resets the filter according to the new route's name.
 */
#include "core/observers/view_user_filter_route_observer.h"

#include "core/observers/view_user_filter_reset.h"
#include "core/router/navigator.h"

namespace brakenvale {

ViewUserFilterRouteObserver::ViewUserFilterRouteObserver(Navigator& navigator, ViewUserFilterReset& reset,
                                                         QObject* parent)
    : QObject(parent) {
    // `reset` is captured by reference, so it has to outlive this observer, whose destruction ends
    // the connection.
    connect(&navigator, &Navigator::didReplace, this, [&reset](const RouteInfo& route, const RouteInfo&) {
        if (route.name != QLatin1String("/") && route.name != QLatin1String("/login"))
            reset.resetViewUserFilterForNewScreen();
    });
}

} // namespace brakenvale
