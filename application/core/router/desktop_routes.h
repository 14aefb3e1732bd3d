#pragma once

#include "core/router/navigator.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace brakenvale {

class PageRegistry;

// The named routes of the main window, in table order, with the title a route shows.
struct DesktopRouteEntry {
    QString name{};
    QString title{};
};

class DesktopRoutes {
public:
    // The 88 routes. The names are exact, misspellings included: peers and saved state use them.
    static const QList<DesktopRouteEntry>& entries();

    // A new table each call. Every route but "/" first runs `resetViewUserFilterForNewScreen`
    // each time it builds its page (so the shared user filter selects no user on every new
    // screen); then it builds the page registered for it, or the "not available" page.
    // `pages` is read when a page is built, so it must outlive the table.
    static RouteTable getRoutes(const PageRegistry& pages, std::function<void()> resetViewUserFilterForNewScreen);

    // The chart route's symbol: a non-blank text trimmed, else the trimmed non-blank "symbol"
    // of a map, else none.
    static std::optional<QString> symbolFromRouteArgs(const QVariant& argument);
};

} // namespace brakenvale
