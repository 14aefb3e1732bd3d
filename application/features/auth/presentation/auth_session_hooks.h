#pragma once

#include <QString>

#include <functional>

namespace brakenvale {

// What the sign-in controller asks of its window: navigation after a sign-in and to the sign-in
// page, the chart windows' session stamp it writes with the session, and the logo cache of the
// sign-in page. Every hook may be left empty. Everything another feature does at a sign-in or a
// sign-out goes through the session hub instead (`SessionHub`), subscribed from its module.
struct AuthSessionHooks {
    std::function<void()> navigateToDashboard; // replaces the stack with "/market-watch"
    std::function<void()> navigateToSignIn;    // replaces the stack with "/"
    std::function<QString()> createChartSessionStamp;
    std::function<void(const QString&)> bindChartSessionStamp;
    std::function<void(const QString&)> prefetchLogo;
};

} // namespace brakenvale
