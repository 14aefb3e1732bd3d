#pragma once

#include "core/errors/result.h"
#include "core/session/session_hub.h"
#include "core/state/bloc.h"
#include "features/auth/domain/login_response.h"
#include "features/auth/presentation/auth_state.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace brakenvale {

class AuthHandler;
class AuthService;
class HiveStorage;
class SavedAccounts;
class SessionCacheCleaner;
class SessionTriggerSettingsStore;
class SessionHub;
class TokenRefreshService;
struct AuthSessionHooks;

// A sign-in reply to turn into the session.
struct SessionCompletion {
    LoginData data{};
    bool navigate = true; // to the dashboard, unless the password must change first
    QString password{};
    qint64 serverId = 0;
    QString userName{};
    bool isDemoSession = false;
};

struct SessionLifecycleDependencies {
    AuthService& service;
    std::shared_ptr<HiveStorage> storage{};
    TokenRefreshService& tokenRefresh;
    AuthHandler& authHandler;
    SessionCacheCleaner& cacheCleaner;
    SavedAccounts& accounts;
    const AuthSessionHooks& hooks;
    SessionTriggerSettingsStore* triggerSettings = nullptr;
    SessionHub* session = nullptr;
    bool isChartWindowEngine = false;
    std::chrono::milliseconds serverLogoutLimit{2000};
    std::chrono::milliseconds streamTeardownLimit{800};
};

// The session's life outside the sign-in steps: completing a session from a sign-in reply
// (tokens, session values, saved account), rolling a failed completion back, and signing out.
// Every sign-out starts a new session generation; a step of an attempt that resumes after a
// wait goes on only while its generation is current (`isCurrent`).
class SessionLifecycle {
public:
    using Emit = Emitter<AuthState>;

    explicit SessionLifecycle(SessionLifecycleDependencies dependencies);
    ~SessionLifecycle();
    SessionLifecycle(const SessionLifecycle&) = delete;
    SessionLifecycle& operator=(const SessionLifecycle&) = delete;

    quint64 generation() const { return m_generation; }
    // Whether a step of the attempt that started in `generation` may go on.
    bool isCurrent(quint64 generation, const Emit& emit) const { return emit.isActive() && generation == m_generation; }

    // Stores the session and shows it. A failure (what a store or a hook raised) is the text to
    // show; a failure after the session values were stored rolls the session back first. Ended
    // by a sign-out, it gives success: the sign-out clears what was stored.
    QCoro::Task<Result<Unit>> complete(SessionCompletion completion, quint64 generation, Emit emit);
    // Stops the refresh timer and the account streams, then clears the local session.
    QCoro::Task<> rollBack();
    // The local session values and the per-session caches.
    QCoro::Task<> clearLocal();
    QCoro::Task<> teardownStreams();
    // Start-up without a session to keep: clears (when asked) and shows the sign-in screen.
    QCoro::Task<> endWithoutSession(bool clear, Emit emit);

    bool signOutRunning() const { return m_signOutRunning; }
    // Ends the session: a new generation, the logged-in flag off, the screens cleared, streams
    // and the server sign-out awaited within their limits, then the local session cleared.
    // Call finishSignOut afterwards (the holder may be gone by then: check it first).
    QCoro::Task<> signOut(Emit emit);
    // `reason`: why the server ended the session, shown on the sign-in page (empty: none).
    void finishSignOut(const Emit& emit, const QString& reason = {});
    // A switch of account ends the session as a sign-out does: from the server sign-out of its
    // account until the next account's session is up, the ending session's calls that the
    // server now refuses (401) end nothing, and their error toasts stay quiet.
    void beginAccountSwitch();
    void finishAccountSwitch();

    void navigateToDashboard();
    void navigateToLogin();
    int triggerSettingsRevision() const;
    std::optional<QString> storedText(const QString& key) const;
    bool storedFlag(const QString& key) const;

private:
    // The session hub's steps of the places from `first` up to `end` (none without a hub).
    QCoro::Task<> runSessionSteps(SignOutStep first, SignOutStep end);
    QCoro::Task<> storeSession(SessionCompletion completion, quint64 generation, Emit emit);
    QCoro::Task<> hydrateAfterLogin(QString accessToken, QString displayName, QString logo, QString password,
                                    QString role, QString serverId, QString userName, quint64 generation, Emit emit);

    SessionLifecycleDependencies m_deps;
    quint64 m_generation = 0;
    bool m_signOutRunning = false;
    // False once destroyed: a sign-out that resumes after a wait checks it before touching this.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace brakenvale
