/*
 * Classifies a session change as sign-in, sign-out or neither and runs the matching steps in a
 * fixed order. The remembered user id carries over between changes and decides what happens to an
 * open draft.
 */
#include "root/session_listeners.h"

namespace brakenvale {

bool isSignIn(const SessionSnapshot& previous, const SessionSnapshot& next) {
    using Status = SessionSnapshot::Status;
    if (next.status != Status::loggedIn)
        return false;
    // Logged in as "7" to logged in as "8" is a sign-in; "7" to "7" is not.
    return previous.status != Status::loggedIn || previous.userId != next.userId;
}

bool isSignOut(const SessionSnapshot& previous, const SessionSnapshot& next) {
    using Status = SessionSnapshot::Status;
    return previous.status == Status::loggedIn && next.status == Status::unauthenticated;
}

void SessionListeners::rememberInitial(const SessionSnapshot& session) {
    if (session.status == SessionSnapshot::Status::loggedIn)
        m_rememberedUserId = session.userId;
}

bool SessionListeners::onSessionChanged(const SessionSnapshot& previous, const SessionSnapshot& next) {
    if (isSignIn(previous, next)) {
        signIn(next);
        return true;
    }
    if (isSignOut(previous, next)) {
        signOut();
        return true;
    }
    return false;
}

// With "7" remembered, a sign-in as "8" releases the draft and restores none. With nothing
// remembered, or "8" itself, the stored draft is restored.
void SessionListeners::signIn(const SessionSnapshot& session) {
    // Another account than the one remembered: the open draft belonged to that one.
    if (m_rememberedUserId && *m_rememberedUserId != session.userId) {
        if (m_steps.releaseDraft)
            m_steps.releaseDraft();
    } else if (m_steps.restoreDraft) {
        m_steps.restoreDraft(session);
    }
    // Updated only after the comparison above, which needs the earlier id.
    m_rememberedUserId = session.userId;
    for (const auto& step : m_steps.onSignIn) {
        if (step)
            step(session);
    }
    if (m_steps.connectLiveSession)
        m_steps.connectLiveSession();
}

void SessionListeners::signOut() {
    // Forgotten, so the next sign-in takes the restore path whichever account it is.
    m_rememberedUserId.reset();
    if (m_steps.releaseDraft)
        m_steps.releaseDraft();
    for (const auto& step : m_steps.onSignOut) {
        if (step)
            step();
    }
    if (m_steps.disconnectLiveSession)
        m_steps.disconnectLiveSession();
    if (m_steps.closeChartWindows)
        m_steps.closeChartWindows();
}

} // namespace brakenvale
