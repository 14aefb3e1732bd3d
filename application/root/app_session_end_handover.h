#pragma once

#include "core/network/session_end.h"

#include <functional>

namespace brakenvale {

class ServiceRegistry;

// The session end's view of this application. The session cache cleaner is reached through
// the registry when a session ends (it is a lazy singleton that may not exist yet); the
// session state holder, the chart windows and the navigator fill their slots when their
// features are in place, and until then answer as an application without them.
class AppSessionEndHandover final : public SessionEndHandover {
public:
    explicit AppSessionEndHandover(ServiceRegistry& registry) : m_registry(registry) {}

    std::function<bool()> sessionHolder;
    std::function<void()> closeChartWindows;
    std::function<void()> signInNavigator;
    std::function<bool()> signedInUser;
    std::function<void(QObject*)> marketWatchNavigator;

    bool handOverToSessionHolder() override { return sessionHolder && sessionHolder(); }
    QCoro::Task<> clearSessionCaches() override;
    void closeAllChartWindowsOnSessionEnd() override {
        if (closeChartWindows)
            closeChartWindows();
    }
    void navigateToSignIn() override {
        if (signInNavigator)
            signInNavigator();
    }
    bool sessionHolderHasSignedInUser() override { return signedInUser && signedInUser(); }
    void replacePageRouteWithMarketWatch(QObject* page) override {
        if (marketWatchNavigator)
            marketWatchNavigator(page);
    }

private:
    ServiceRegistry& m_registry;
};

} // namespace brakenvale
