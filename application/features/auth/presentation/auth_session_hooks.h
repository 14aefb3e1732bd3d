#pragma once

#include <QString>

#include <functional>

namespace brakenvale {

struct AuthState;

// What the controller asks of the shell, the chart windows and the book filters. Every hook
// may be left empty (the area is not built in this engine). The sign-in controller owns them;
// the saved accounts, the session lifecycle and the server directory call the ones their steps
// need.
struct AuthSessionHooks {
    std::function<void()> navigateToDashboard;   // replaces the stack with "/market-watch"
    std::function<void()> navigateToSignIn;      // replaces the stack with "/"
    std::function<void()> clearOpenPages;
    std::function<void()> closeChartWindows;     // not awaited
    std::function<QString()> createChartSessionStamp;
    std::function<void(const QString&)> bindChartSessionStamp;
    std::function<void()> forgetChartSessionStamp;
    std::function<void()> resetUserFilter;
    std::function<void()> reloadUserFilterUsers; // forced, not awaited
    std::function<void(const AuthState&)> syncExchangeFilter;
    std::function<void()> clearExchangeFilter;
    std::function<void()> forgetPasswordChangeMarker;
    std::function<void()> dismissToast;
    // The account stream, its coordinator and the support-chat listeners; not awaited.
    std::function<void()> stopAccountStreams;
    std::function<void(const QString&)> prefetchLogo;
};

} // namespace brakenvale
