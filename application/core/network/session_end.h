#pragma once

#include <QCoroTask>

class QObject;

namespace brakenvale {

// What the session end hands over or asks of the rest of the application. The default answers
// are those of an application without the session state holder, the cache cleaner, chart
// windows and navigation: nothing is handed over and the local clearing runs with no further
// effect. The authentication, storage, chart-window and shell areas fill it in.
class SessionEndHandover {
public:
    virtual ~SessionEndHandover() = default;

    // Sends the sign-out event to the session state holder when it is alive and not
    // unauthenticated, and says whether it did; its sign-out then does the rest and calls
    // AuthHandler::finishSessionEnd() when it finishes.
    virtual bool handOverToSessionHolder() { return false; }
    // The session cache cleaner (per-session caches and values).
    virtual QCoro::Task<> clearSessionCaches() { co_return; }
    // The chart-window session stamp.
    virtual void clearChartWindowSessionStamp() {}
    // Starts closing every chart and binary-trading window with its session ended; not awaited.
    virtual void closeAllChartWindowsOnSessionEnd() {}
    // Replaces the whole desktop navigation stack with the sign-in route "/".
    virtual void navigateToSignIn() {}

    // The market-watch redirect of a page the signed-in role may not see. Whether the session
    // state holder can be read and is signed in (or must change its password) holding the
    // signed-in user's data.
    virtual bool sessionHolderHasSignedInUser() { return false; }
    // Replaces the current route of the page's navigator with "/market-watch".
    virtual void replacePageRouteWithMarketWatch(QObject* /*page*/) {}
};

} // namespace brakenvale
