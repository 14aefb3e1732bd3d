#pragma once

#include "core/session/session_hub.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace brakenvale {

// A sign-in: the new state is logged in and either the previous one was not, or the user id
// changed (a switch of account). A new logged-in state for the same user is none.
bool isSignIn(const SessionSnapshot& previous, const SessionSnapshot& next);
// A sign-out: from logged in to unauthenticated, and only that.
bool isSignOut(const SessionSnapshot& previous, const SessionSnapshot& next);

// What the listeners act on. Every slot is optional: the feature that owns a holder fills its
// steps when it is in place; an empty slot is skipped without a message.
struct SessionListenerSteps {
    // The offline create-user draft: restore a stored draft for this session, or release the
    // open one. The restorer is given the new session; it never looks the session up itself.
    std::function<void(const SessionSnapshot& session)> restoreDraft;
    std::function<void()> releaseDraft;
    // The application-wide holders' resets, in the order they were added.
    QList<std::function<void(const SessionSnapshot& session)>> onSignIn;
    QList<std::function<void()>> onSignOut;
    // Start and end the live session; neither is awaited.
    std::function<void()> connectLiveSession;
    std::function<void()> disconnectLiveSession;
    // Closes the chart and binary-trading windows at a session end; not awaited.
    std::function<void()> closeChartWindows;
};

// The root view's two session listeners and the user id of the last session they handled.
class SessionListeners {
public:
    explicit SessionListeners(SessionListenerSteps steps = {}) : m_steps(std::move(steps)) {}

    SessionListenerSteps& steps() { return m_steps; }

    // When the root is built over a session that is already signed in.
    void rememberInitial(const SessionSnapshot& session);
    // Runs the sign-in or the sign-out listener when the change is one; true when one ran.
    bool onSessionChanged(const SessionSnapshot& previous, const SessionSnapshot& next);

    const std::optional<QString>& rememberedUserId() const { return m_rememberedUserId; }

private:
    void signIn(const SessionSnapshot& session);
    void signOut();

    SessionListenerSteps m_steps;
    std::optional<QString> m_rememberedUserId;
};

} // namespace brakenvale
