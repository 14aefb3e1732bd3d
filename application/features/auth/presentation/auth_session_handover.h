#pragma once

#include "core/network/session_end.h"

#include <QPointer>

#include <functional>

namespace brakenvale {

class AuthBloc;
class SessionCacheCleaner;

// The request layer's session end handed to the session's state holder: while a controller is
// alive and signed in, a 401 whose refresh fails or a 410 becomes its AuthLogout (which ends
// the request layer's marking when done); otherwise the session end clears the caches itself.
class AuthSessionHandover final : public SessionEndHandover {
public:
    explicit AuthSessionHandover(SessionCacheCleaner& cleaner) : m_cleaner(cleaner) {}

    // The main window's controller, once the root view has made it.
    void setSessionHolder(AuthBloc* bloc);
    void setNavigateToSignIn(std::function<void()> navigate) { m_navigate = std::move(navigate); }
    void setCloseChartWindows(std::function<void()> close) { m_closeCharts = std::move(close); }
    void setForgetChartSessionStamp(std::function<void()> forget) { m_forgetStamp = std::move(forget); }

    bool handOverToSessionHolder() override;
    QCoro::Task<> clearSessionCaches() override;
    void clearChartWindowSessionStamp() override;
    void closeAllChartWindowsOnSessionEnd() override;
    void navigateToSignIn() override;

private:
    SessionCacheCleaner& m_cleaner;
    QPointer<AuthBloc> m_bloc;
    std::function<void()> m_navigate;
    std::function<void()> m_closeCharts;
    std::function<void()> m_forgetStamp;
};

} // namespace brakenvale
