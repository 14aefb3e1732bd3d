/*
 * Turns a session end into an AuthLogout event for the sign-in controller, or answers false so
 * that the caller ends the session through the cache cleaner and the optional window callbacks
 * held here.
 */
#include "features/auth/presentation/auth_session_handover.h"

#include "core/session/session_cache_cleaner.h"
#include "features/auth/presentation/auth_bloc.h"

namespace brakenvale {

void AuthSessionHandover::setSessionHolder(AuthBloc* bloc) {
    m_bloc = bloc;
}

bool AuthSessionHandover::handOverToSessionHolder() {
    // The QPointer reads as null once the controller is destroyed. Any status but unauthenticated
    // hands over, loading and failure included.
    if (!m_bloc || m_bloc->isClosed() || m_bloc->state().status == AuthStatus::unauthenticated)
        return false;
    m_bloc->add(AuthLogout{});
    return true;
}

QCoro::Task<> AuthSessionHandover::clearSessionCaches() { co_await m_cleaner.clearAll(); }

void AuthSessionHandover::clearChartWindowSessionStamp() {
    if (m_forgetStamp)
        m_forgetStamp();
}

void AuthSessionHandover::closeAllChartWindowsOnSessionEnd() {
    if (m_closeCharts)
        m_closeCharts();
}

void AuthSessionHandover::navigateToSignIn() {
    if (m_navigate)
        m_navigate();
}

} // namespace brakenvale
