#pragma once

#include "core/state/bloc.h"
#include "features/auth/domain/login_response.h"
#include "features/auth/presentation/auth_event.h"
#include "features/auth/presentation/auth_session_hooks.h"
#include "features/auth/presentation/auth_state.h"
#include "features/auth/presentation/saved_accounts.h"
#include "features/auth/presentation/server_directory.h"
#include "features/auth/presentation/session_lifecycle.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace brakenvale {

class ApiEnvironmentState;
class AuthHandler;
class AuthService;
class DatabaseHelper;
class HiveStorage;
class SessionCacheCleaner;
class SessionTriggerSettingsStore;
class SessionHub;
class TokenRefreshService;

struct AuthBlocDependencies {
    AuthService& service;
    std::shared_ptr<HiveStorage> storage{};
    std::shared_ptr<DatabaseHelper> database{};
    TokenRefreshService& tokenRefresh;
    AuthHandler& authHandler;
    SessionCacheCleaner& cacheCleaner;
    SessionTriggerSettingsStore* triggerSettings = nullptr;
    // The engine's session hub: the sign-out runs its steps (filters, notices, pages, streams,
    // caches) in their fixed order. May be null (nothing subscribed).
    SessionHub* session = nullptr;
    // The environment the server search asks; its change voids the search under way and the
    // servers found so far. May be null (no environment choice in this engine).
    const ApiEnvironmentState* environment = nullptr;
    bool isChartWindowEngine = false;
    AuthSessionHooks hooks = {};
    std::chrono::milliseconds serverLogoutLimit{2000};
    std::chrono::milliseconds streamTeardownLimit{800};
    // Typing pause before a server search is sent; a newer search restarts it.
    std::chrono::milliseconds serverSearchDebounce{300};
};

// The session's state holder: signs people in (with a one-time code where the server asks for
// one) and opens demo sessions; it hands the other steps to its helpers, built from its
// dependencies: the session lifecycle completes and ends sessions, the saved accounts keep the
// manage-accounts rows, and the server directory searches the server list. One per window
// engine; only the main window navigates, closes chart windows and signs out at the server, and
// only a chart window restores a stored session at start-up.
//
// Listeners that react to transitions (the root view) use onTransition, which hands them the
// previous and the current state.
//
// Session boundaries: every sign-out starts a new session generation, and every step of a
// sign-in (or an account switch) that resumes after a wait goes on only while its generation is
// current, so a sign-out ends every attempt in flight. A sign-in sent while a sign-out is still
// ending (`signOutInProgress`) starts when the sign-out has ended, so that the sign-out's last
// step, which clears the local session, never clears the new one. The server search is
// restartable: only the latest search, after a typing pause, may fill the server list.
class AuthBloc : public Bloc<AuthState, AppInit, CheckAuthStatus, AuthLogin, AuthLoginMfa, AuthCancelMfaLogin,
                             AuthDemoLogin, AuthLogout, SearchServer, FetchManageAccount, LogoutManageAccount,
                             AddManageAccount, DeleteManageAccount> {
public:
    using Transition = std::function<void(const AuthState& previous, const AuthState& current)>;

    explicit AuthBloc(AuthBlocDependencies dependencies, QObject* parent = nullptr);

    QMetaObject::Connection onTransition(QObject* context, Transition listener);

    // True only when the box holds true under "brakenvale_is_demo_session".
    bool isDemoSession() const;
    bool logoutRunning() const { return m_session.signOutRunning(); }

    static std::optional<QString> resolveManagedAccountLogo(const QString& serverId,
                                                            const QHash<QString, QString>& logosByServerId,
                                                            const QString& sessionServerId, const QString& sessionLogo,
                                                            const QString& accountLogo);

private:
    using Emit = Emitter<AuthState>;
    struct PendingSecrets {
        QString mfaToken{};
        QString password{};
    };
    using DeferredSignIn = std::variant<AuthLogin, AuthDemoLogin>;

    QCoro::Task<> checkAuthStatus(Emit emit);
    QCoro::Task<> login(AuthLogin event, Emit emit);
    QCoro::Task<> loginMfa(AuthLoginMfa event, Emit emit);
    QCoro::Task<> demoLogin(Emit emit);
    QCoro::Task<> logout(QString reason, Emit emit);
    QCoro::Task<> fetchManageAccount(Emit emit);
    QCoro::Task<> logoutManageAccount(LogoutManageAccount event, Emit emit);
    QCoro::Task<> addManageAccount(Emit emit);
    QCoro::Task<> deleteManageAccount(Emit emit);
    // Signs the next saved account in after the session's own account was signed out.
    QCoro::Task<> switchToNextAccount(quint64 generation, Emit emit);
    // Signs the account in and completes its session without leaving the page shown; the
    // failure is the text to show.
    QCoro::Task<Result<Unit>> establishLoggedInSession(QString password, qint64 serverId, QString userName,
                                                       quint64 generation, Emit emit);
    // Whether a step of the attempt that started in `generation` may go on.
    bool attemptCurrent(quint64 generation, const Emit& emit) const { return m_session.isCurrent(generation, emit); }
    SavedAccounts::StillCurrent stillCurrent(quint64 generation, const Emit& emit) const;
    SavedAccounts::StillCurrent stillActive(const Emit& emit) const;
    SessionAccountKey sessionAccountKey() const;
    // While a sign-out is ending, keeps the sign-in for later and shows it as busy.
    bool deferWhileSigningOut(DeferredSignIn event, const Emit& emit);
    // The sign-out's last step: the request layer's marking ends, and a sign-in kept meanwhile
    // starts.
    void finishSignOut(const Emit& emit, const QString& reason = {});
    // A sign-in attempt begins: a pending MFA step goes, the state shows it loading with no error
    // and no MFA step; the attempt's generation is given back.
    quint64 beginSignIn(const Emit& emit);
    void onEnvironmentChanged();
    void clearPending() { m_pending.reset(); }

    AuthBlocDependencies m_deps;
    SavedAccounts m_accounts;
    SessionLifecycle m_session;
    ServerDirectory m_servers;
    std::optional<PendingSecrets> m_pending;
    std::optional<DeferredSignIn> m_deferredSignIn;
};

} // namespace brakenvale
