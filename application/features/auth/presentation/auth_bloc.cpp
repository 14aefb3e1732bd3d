/*
 * Turns sign-in, second-factor, demo, account-switch and sign-out events into session work and
 * publishes the outcome as AuthState. Handlers are coroutines: after an await they check that
 * their emitter is active, and sign-in and switch handlers also check that the session generation
 * they started with is current, before touching this object or its state. A sign-in gathers its
 * results in a SessionCompletion and hands it to m_session, while saved rows go through m_accounts
 * and server searches through m_servers. Secrets of a half-done second-factor sign-in stay in
 * m_pending, apart from the published state. A sign-in that arrives during a sign-out is parked in
 * m_deferredSignIn and added again by finishSignOut.
 */
#include "features/auth/presentation/auth_bloc.h"

#include "core/session/session_hub.h"

#include "core/network/api_environment_state.h"
#include "core/network/request_headers.h"
#include "core/network/token_refresh_service.h"
#include "core/session/session_trigger_settings_store.h"
#include "core/storage/hive_storage.h"
#include "features/auth/domain/auth_logging.h"
#include "features/auth/domain/auth_service.h"
#include "features/auth/domain/user_data.h"
#include "features/auth/presentation/auth_flow_support.h"

#include <QCborValue>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace brakenvale {

using namespace auth_flow;

namespace {

// Ends a switch of account begun by a handler when the handler ends, however it ends.
class AccountSwitchEnd {
public:
    explicit AccountSwitchEnd(std::function<void()> finish) : m_finish(std::move(finish)) {}
    // Runs with the handler's frame, so an early co_return, a normal end and a destroyed coroutine
    // all pass here. If the flag was never set, no switch began and there is nothing to finish.
    ~AccountSwitchEnd() {
        if (*ending && m_finish)
            m_finish();
    }
    // A copy would share the flag and call the finisher a second time.
    AccountSwitchEnd(const AccountSwitchEnd&) = delete;
    AccountSwitchEnd& operator=(const AccountSwitchEnd&) = delete;

    // Shared, because the callback that sets it is handed to another object's coroutine and may
    // outlive the handler's own frame.
    std::shared_ptr<bool> ending = std::make_shared<bool>(false);

private:
    std::function<void()> m_finish;
};

// Leaves the pending sign-in fields alone, so the user can enter another code against the same
// challenge.
AuthStateChange mfaErrorChange(const QString& message) {
    AuthStateChange change;
    change.status = AuthStatus::mfaRequired;
    change.mfaSubmitting = false;
    change.errorMessage = message;
    return change;
}

// Empty text, broken JSON and a JSON array all give a document that is not an object, so they fail
// here before the strict field-by-field read.
Result<UserData> readStoredUserData(const QString& stored) {
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8());
    if (!doc.isObject())
        return UnknownFailure(QStringLiteral("stored user data is not a JSON object"));
    return UserData::fromJson(doc.object());
}

} // namespace

// m_accounts is handed to both m_session and m_servers, so it has to be built before them. C++
// initialises members in the order the class declares them, whatever order this list has.
AuthBloc::AuthBloc(AuthBlocDependencies dependencies, QObject* parent)
    : Bloc(AuthState{}, parent), m_deps(std::move(dependencies)),
      m_accounts(m_deps.service, m_deps.database, m_deps.storage, m_deps.hooks),
      m_session(SessionLifecycleDependencies{
          .service = m_deps.service,
          .storage = m_deps.storage,
          .tokenRefresh = m_deps.tokenRefresh,
          .authHandler = m_deps.authHandler,
          .cacheCleaner = m_deps.cacheCleaner,
          .accounts = m_accounts,
          .hooks = m_deps.hooks,
          .triggerSettings = m_deps.triggerSettings,
          .session = m_deps.session,
          .isChartWindowEngine = m_deps.isChartWindowEngine,
          .serverLogoutLimit = m_deps.serverLogoutLimit,
          .streamTeardownLimit = m_deps.streamTeardownLimit,
      }),
      m_servers(ServerDirectoryDependencies{
          .service = m_deps.service,
          .storage = m_deps.storage,
          .accounts = m_accounts,
          .hooks = m_deps.hooks,
          .searchDebounce = m_deps.serverSearchDebounce,
      }) {
    on<AppInit>([](AppInit, Emit emit) {
        AuthStateChange change;
        change.isAppInitialized = true;
        apply(emit, change);
    });
    on<CheckAuthStatus>([this](CheckAuthStatus, Emit emit) { return checkAuthStatus(std::move(emit)); });
    on<AuthLogin>([this](AuthLogin e, Emit emit) { return login(std::move(e), std::move(emit)); });
    on<AuthLoginMfa>([this](AuthLoginMfa e, Emit emit) { return loginMfa(std::move(e), std::move(emit)); });
    // The pending sign-in lives in two places: the secrets in m_pending and the names and server
    // id in the state. Both are dropped, so a code sent later finds nothing to verify against.
    on<AuthCancelMfaLogin>([this](AuthCancelMfaLogin, Emit emit) {
        clearPending();
        AuthStateChange change = statusChange(AuthStatus::initial);
        change.clearMfaPending = true;
        change.clearErrorMessage = true;
        apply(emit, change);
    });
    on<AuthDemoLogin>([this](AuthDemoLogin, Emit emit) { return demoLogin(std::move(emit)); });
    on<AuthLogout>([this](AuthLogout e, Emit emit) { return logout(std::move(e.reason), std::move(emit)); });
    // The one event here with its own rule: a newer search text replaces the search under way,
    // whose results nobody waits for any more.
    on<SearchServer>([this](SearchServer e, Emit emit) { return m_servers.search(std::move(e), std::move(emit)); },
                     EventRule::restartable);
    on<FetchManageAccount>([this](FetchManageAccount, Emit emit) { return fetchManageAccount(std::move(emit)); });
    on<LogoutManageAccount>(
        [this](LogoutManageAccount e, Emit emit) { return logoutManageAccount(std::move(e), std::move(emit)); });
    on<AddManageAccount>([this](AddManageAccount, Emit emit) { return addManageAccount(std::move(emit)); });
    on<DeleteManageAccount>([this](DeleteManageAccount, Emit emit) { return deleteManageAccount(std::move(emit)); });
    // The environment is optional. With this object as the connection's context, Qt drops the
    // connection when the bloc is destroyed, so the lambda cannot run on a dead object.
    if (m_deps.environment)
        QObject::connect(m_deps.environment, &ApiEnvironmentState::currentChanged, this,
                         [this] { onEnvironmentChanged(); });
}

void AuthBloc::onEnvironmentChanged() {
    // The servers found belong to the previous environment: none of them may be chosen, and a
    // search still under way is void.
    m_servers.voidSearches();
    // The searches are voided even on a closed bloc; only the state update is skipped then.
    if (isClosed())
        return;
    // This comes from a signal and not from an event, so there is no emitter and the state is
    // changed directly. The failure flag is reset too, since it spoke of the previous environment.
    updateState([](const AuthState& state) {
        AuthStateChange change;
        change.clearServerData = true;
        change.serverSearchFailed = false;
        return state.copyWith(change);
    });
}

// True means the event was parked and the caller must return at once. Only one event is kept, so a
// second sign-in sent during the same sign-out replaces the first. The loading state shown
// meanwhile is resolved by the sign-in itself or by logout, which drops the parked event.
bool AuthBloc::deferWhileSigningOut(DeferredSignIn event, const Emit& emit) {
    if (!m_session.signOutRunning())
        return false;
    // The sign-out's last step clears the local session; a session opened before it would lose
    // its tokens. The latest sign-in sent meanwhile starts once the sign-out has ended.
    m_deferredSignIn = std::move(event);
    authLog(QStringLiteral("Sign-in waits for the sign-out to end"));
    AuthStateChange waiting = statusChange(AuthStatus::loading);
    waiting.clearErrorMessage = true;
    apply(emit, waiting);
    return true;
}

// The signal carries no old state, so each connection keeps its own copy of the last one seen,
// starting with the state at the time of connecting. The first call therefore reports the change
// from that state.
QMetaObject::Connection AuthBloc::onTransition(QObject* context, Transition listener) {
    auto previous = std::make_shared<AuthState>(state());
    return QObject::connect(this, &StateHolder::stateChanged, context,
                            [this, previous, listener = std::move(listener)] {
                                // Both states are copied and the stored one is moved on before the
                                // listener runs. A listener that itself causes a state change then
                                // re-enters with the right "before" instead of seeing the same
                                // step twice.
                                const AuthState current = state();
                                const AuthState before = *previous;
                                *previous = current;
                                listener(before, current);
                            });
}

bool AuthBloc::isDemoSession() const {
    if (!m_deps.storage)
        return false;
    // A missing value or one of another type counts as no demo session: a stored integer 1 gives
    // false, only a stored boolean true gives true.
    const auto value = m_deps.storage->read<QCborValue>(Keys::isDemoSession);
    return value && value->isBool() && value->toBool();
}

std::optional<QString> AuthBloc::resolveManagedAccountLogo(const QString& serverId,
                                                           const QHash<QString, QString>& logosByServerId,
                                                           const QString& sessionServerId, const QString& sessionLogo,
                                                           const QString& accountLogo) {
    return SavedAccounts::resolveLogo(serverId, logosByServerId, sessionServerId, sessionLogo, accountLogo);
}

// For work that may replace the session: it stops when the handler has ended and also when the
// generation it began with is no longer current.
SavedAccounts::StillCurrent AuthBloc::stillCurrent(quint64 generation, const Emit& emit) const {
    // The emitter first: once it is inactive the holder may be gone.
    return [this, generation, emit] { return emit.isActive() && attemptCurrent(generation, emit); };
}

// The weaker test, for work on saved rows that leaves the session as it is. It captures the
// emitter and not this object, so it can be called after the bloc is gone.
SavedAccounts::StillCurrent AuthBloc::stillActive(const Emit& emit) const {
    return [emit] { return emit.isActive(); };
}

// Names the session's own row among the saved accounts. Both parts are trimmed, so a server id of
// " 12 " becomes "12". Without user data or a server id the matching part is empty, not an error.
SessionAccountKey AuthBloc::sessionAccountKey() const {
    const AuthState& current = state();
    SessionAccountKey key;
    key.userName = current.userData ? current.userData->userName().value_or(QString()).trimmed() : QString();
    key.serverId = current.sessionServerId.value_or(QString()).trimmed();
    return key;
}

// ---- start-up -------------------------------------------------------------------------------

QCoro::Task<> AuthBloc::checkAuthStatus(Emit emit) {
    // Only a chart window engine takes up a session from storage. Any other engine keeps a session
    // it already has open in its state and otherwise starts signed out, whatever storage holds.
    if (!m_deps.isChartWindowEngine) {
        const AuthStatus status = state().status;
        if (status == AuthStatus::loggedIn || status == AuthStatus::mustChangePassword)
            co_return;
        co_await m_session.endWithoutSession(true, emit);
        co_return;
    }
    const bool loggedIn = m_session.storedFlag(Keys::isLoggedIn);
    const std::optional<QString> refresh = m_session.storedText(Keys::refreshToken);
    // The stored flag alone is not enough; a usable access token must back it. The argument passed
    // on tells whether traces of a session remain: flag off and no refresh token gives false, flag
    // off but a refresh token still stored gives true.
    if (!loggedIn || TokenRefreshService::accessTokenMissingOrInvalid(m_session.storedText(Keys::authToken))) {
        co_await m_session.endWithoutSession(loggedIn || (refresh && !refresh->isEmpty()), emit);
        co_return;
    }
    // Loaded before the logged-in state is published, because that state carries the settings
    // revision read further down.
    if (m_deps.triggerSettings) {
        co_await m_deps.triggerSettings->loadForSessionRole(m_session.storedText(Keys::userRole).value_or(QString()));
        if (!emit.isActive())
            co_return;
    }
    // Stays null when nothing is stored or the text cannot be read. The session is still taken up
    // then, and sessionAccountKey gives an empty user name.
    std::shared_ptr<const UserData> user;
    const QString stored = m_session.storedText(Keys::userData).value_or(QString());
    if (!stored.isEmpty()) {
        const Result<UserData> read = readStoredUserData(stored);
        if (read.isOk()) {
            const QString storedUserId = m_session.storedText(Keys::userId).value_or(QString());
            const QString storedProfileId = m_session.storedText(Keys::profileId).value_or(QString());
            // The separately stored ids only fill gaps. A record with an empty user id and a
            // stored "42" gets "42"; a record that already has "7" is passed no override.
            std::optional<QString> userId;
            std::optional<QString> profileId;
            if (read.value().userId().value_or(QString()).isEmpty() && !storedUserId.isEmpty())
                userId = storedUserId;
            if (read.value().profileId().value_or(QString()).isEmpty() && !storedProfileId.isEmpty())
                profileId = storedProfileId;
            user = std::make_shared<const UserData>(
                read.value().copyWith(userId, profileId, HeaderType::selector(HeaderMiscTypes::versionNo)));
        } else {
            authWarn(QStringLiteral("Error parsing user data: ") + read.failure().message());
        }
    }
    const bool mustChange = m_session.storedFlag(Keys::mustChangePassword);
    // A forced password change is a signed-in state of its own: user, server and accounts are
    // published just the same, but the navigation at the end goes to the login page instead of the
    // dashboard.
    AuthStateChange change = statusChange(mustChange ? AuthStatus::mustChangePassword : AuthStatus::loggedIn);
    change.userData = user;
    change.sessionServerId = m_session.storedText(Keys::serverId);
    change.sessionServerLogo = m_session.storedText(Keys::serverLogo);
    change.triggerSettingsRevision = m_session.triggerSettingsRevision();
    apply(emit, change);
    // The session is published before this await, so reading the saved accounts does not hold it
    // back; they follow in a second change. Navigation waits for both and is skipped if the
    // handler ends meanwhile.
    QList<ManagedAccount> accounts = co_await m_accounts.load();
    if (!emit.isActive())
        co_return;
    AuthStateChange withAccounts;
    withAccounts.managedAccounts = accounts;
    apply(emit, withAccounts);
    if (mustChange)
        m_session.navigateToLogin();
    else
        m_session.navigateToDashboard();
}

// ---- sign-in --------------------------------------------------------------------------------

quint64 AuthBloc::beginSignIn(const Emit& emit) {
    // Callers keep this number and compare it after their awaits, so that the reply to an
    // overtaken attempt is dropped. Secrets left from an earlier second-factor step go before the
    // new attempt shows as loading.
    const quint64 generation = m_session.generation();
    clearPending();
    AuthStateChange start = statusChange(AuthStatus::loading);
    start.clearErrorMessage = true;
    start.clearMfaPending = true;
    apply(emit, start);
    return generation;
}

QCoro::Task<> AuthBloc::login(AuthLogin event, Emit emit) {
    // The event is copied into the call, so it is still whole for the code below when nothing is
    // deferred.
    if (deferWhileSigningOut(event, emit))
        co_return;
    const quint64 generation = beginSignIn(emit);

    const QString userName = event.userName.trimmed();
    bool serverOk = false;
    // The id must be a whole number once trimmed: " 12 " gives 12, while "12a" and an empty text
    // clear serverOk. The password is not trimmed, so blanks in it count as typed.
    const qint64 serverId = event.serverId.trimmed().toLongLong(&serverOk);
    if (userName.isEmpty() || event.password.isEmpty() || !serverOk) {
        apply(emit, failureChange(QStringLiteral("Please fill all details.")));
        co_return;
    }

    auto signingIn = m_deps.service.login(event.password, serverId, userName);
    const Result<SignInReply> reply = co_await signingIn;
    // The order matters here and after the other awaits: with an inactive emitter this object may
    // be destroyed, and the short circuit keeps attemptCurrent from being called on it. Nothing is
    // published for a stale attempt, since a newer one may own the state.
    if (!emit.isActive() || !attemptCurrent(generation, emit))
        co_return;
    if (reply.isFailure()) {
        apply(emit, failureChange(reply.failure().message()));
        co_return;
    }
    if (const auto* challenge = std::get_if<LoginMfaChallenge>(&reply.value())) {
        // Token and password are kept out of the published state, which listeners can read.
        // loginMfa needs both halves: these secrets and the pending fields set below.
        m_pending = PendingSecrets{challenge->mfaToken, event.password};
        AuthStateChange change = statusChange(AuthStatus::mfaRequired);
        // The name given with the challenge is preferred here, but the session is later completed
        // with the typed one kept in pendingLoginUserName.
        change.mfaUsername = challenge->username.isEmpty() ? userName : challenge->username;
        change.pendingLoginUserName = userName;
        change.pendingLoginServerId = serverId;
        change.pendingLoginIsSwitchAccount = event.isSwitchAccount;
        change.clearErrorMessage = true;
        apply(emit, change);
        co_return;
    }
    SessionCompletion completion;
    // std::get throws if the reply holds another alternative, so the challenge has to be dealt
    // with and returned from before this point.
    completion.data = std::get<LoginData>(reply.value());
    // A switch of account does not navigate; only a fresh sign-in does.
    completion.navigate = !event.isSwitchAccount;
    completion.password = event.password;
    completion.serverId = serverId;
    completion.userName = userName;
    // On success nothing more is published here, because complete was given the emitter for that.
    // Only a refusal is turned into a state below.
    const Result<Unit> opened = co_await m_session.complete(completion, generation, emit);
    if (!emit.isActive() || !attemptCurrent(generation, emit))
        co_return;
    if (opened.isFailure())
        apply(emit, failureChange(opened.failure().message()));
}

QCoro::Task<> AuthBloc::loginMfa(AuthLoginMfa event, Emit emit) {
    // beginSignIn is not used for this step: it would clear the pending secrets that the code is
    // checked with.
    const quint64 generation = m_session.generation();
    const AuthState current = state();
    const QString code = event.code.trimmed();
    const QString userName = current.pendingLoginUserName.value_or(QString()).trimmed();
    // The secrets, the user name, the server id and the code must all be there. If one is missing
    // the pending sign-in is dropped in both places and the user starts again from the password.
    if (!m_pending || m_pending->mfaToken.trimmed().isEmpty() || userName.isEmpty() || code.isEmpty() ||
        !current.pendingLoginServerId) {
        clearPending();
        AuthStateChange change = failureChange(QStringLiteral("MFA session expired. Please sign in again."));
        change.clearMfaPending = true;
        apply(emit, change);
        co_return;
    }
    // A copy, because m_pending is cleared before the password is used and may also be cleared by
    // another event during the await.
    const PendingSecrets pending = *m_pending;
    const qint64 serverId = *current.pendingLoginServerId;
    const bool isSwitch = current.pendingLoginIsSwitchAccount;
    AuthStateChange submitting;
    submitting.mfaSubmitting = true;
    submitting.clearErrorMessage = true;
    apply(emit, submitting);

    auto verifying = m_deps.service.loginMfa(code, pending.mfaToken);
    const Result<LoginData> session = co_await verifying;
    if (!emit.isActive() || !attemptCurrent(generation, emit))
        co_return;
    if (session.isFailure()) {
        // A refused code does not clear m_pending, so the next one is sent with the same token and
        // password.
        apply(emit, mfaErrorChange(session.failure().message()));
        co_return;
    }
    // The step is over whatever the completion gives: the pending password goes now.
    clearPending();
    SessionCompletion completion;
    completion.data = session.value();
    completion.navigate = !isSwitch;
    completion.password = pending.password;
    completion.serverId = serverId;
    completion.userName = userName;
    const Result<Unit> opened = co_await m_session.complete(completion, generation, emit);
    if (!emit.isActive() || !attemptCurrent(generation, emit))
        co_return;
    if (opened.isFailure()) {
        AuthStateChange change = failureChange(opened.failure().message());
        change.clearMfaPending = true;
        apply(emit, change);
    }
}

QCoro::Task<> AuthBloc::demoLogin(Emit emit) {
    if (deferWhileSigningOut(AuthDemoLogin{}, emit))
        co_return;
    const quint64 generation = beginSignIn(emit);
    auto signingIn = m_deps.service.demoLogin();
    const Result<LoginData> session = co_await signingIn;
    if (!emit.isActive() || !attemptCurrent(generation, emit))
        co_return;
    if (session.isFailure()) {
        apply(emit, failureChange(session.failure().message()));
        co_return;
    }
    SessionCompletion completion;
    completion.data = session.value();
    completion.navigate = true;
    // A demo session has no chosen server and no password: the id is a fixed 0 and
    // completion.password is left unset.
    completion.serverId = 0;
    // A blank name in the reply counts as missing and becomes "demo".
    completion.userName = nonBlank(session.value().username).value_or(QStringLiteral("demo"));
    completion.isDemoSession = true;
    const Result<Unit> opened = co_await m_session.complete(completion, generation, emit);
    if (!emit.isActive() || !attemptCurrent(generation, emit))
        co_return;
    if (opened.isFailure())
        apply(emit, failureChange(opened.failure().message()));
}

// Opens a session with a saved password, for switchToNextAccount. It publishes no failure itself
// but returns it, because the caller has to show it together with the accounts that are left.
QCoro::Task<Result<Unit>> AuthBloc::establishLoggedInSession(QString password, qint64 serverId, QString userName,
                                                             quint64 generation, Emit emit) {
    auto signingIn = m_deps.service.signInDirectly(password, serverId, userName);
    const Result<LoginData> session = co_await signingIn;
    // A stale attempt returns success although no session was opened. The caller must therefore
    // repeat this same check before it reads the result.
    if (!emit.isActive() || !attemptCurrent(generation, emit))
        co_return Result<Unit>(Unit());
    if (session.isFailure()) {
        // Only failures of unknown kind are logged; the others reach the user through the returned
        // message.
        if (session.failure().kind() == FailureKind::unknown)
            authWarn(QStringLiteral("Establish session error: ") + session.failure().message());
        Result<Unit> refused = session.failure();
        co_return refused;
    }
    SessionCompletion completion;
    completion.data = session.value();
    completion.navigate = false;
    completion.password = password;
    completion.serverId = serverId;
    completion.userName = userName;
    Result<Unit> opened = co_await m_session.complete(completion, generation, emit);
    co_return opened;
}

// ---- saved accounts -------------------------------------------------------------------------

QCoro::Task<> AuthBloc::fetchManageAccount(Emit emit) {
    QList<ManagedAccount> accounts = co_await m_accounts.load();
    if (!emit.isActive())
        co_return;
    const AuthState current = state();
    // The state goes before storage, and a value that is present but empty in the state still wins
    // over the stored one.
    SavedAccountLogoSources sources;
    sources.sessionServerId =
        current.sessionServerId.value_or(m_session.storedText(Keys::serverId).value_or(QString())).trimmed();
    sources.sessionLogo =
        current.sessionServerLogo.value_or(m_session.storedText(Keys::serverLogo).value_or(QString())).trimmed();
    // The last server search serves as a second source of logos. Keys are the ids as decimal text:
    // server 12 with logo " a.png " is entered as "12" and "a.png". Blank logos are left out, so a
    // lookup finds no entry rather than an empty one.
    if (current.serverData) {
        for (const ServerData& server : *current.serverData) {
            if (!server.logo.trimmed().isEmpty())
                sources.logosByServerId.insert(QString::number(server.id), server.logo.trimmed());
        }
    }
    QList<ManagedAccount> filled = co_await m_accounts.backfillLogos(accounts, sources);
    if (!emit.isActive())
        co_return;
    AuthStateChange change;
    change.managedAccounts = filled;
    apply(emit, change);
}

// Saves the signed-in account among the saved accounts again (the save at sign-in may have
// failed), with the session's current token. A row that exists keeps its saved password.
QCoro::Task<> AuthBloc::addManageAccount(Emit emit) {
    // Remembered because the loading state overwrites it. Success puts it back, so a session that
    // must change its password does not turn into a plain logged-in one.
    const AuthStatus before = state().status;
    apply(emit, statusChange(AuthStatus::loading));
    const AuthState current = state();
    const SessionAccountKey key = sessionAccountKey();
    // The user name stands in when there is no user data or the record has no name.
    const QString displayName = current.userData ? current.userData->name().value_or(key.userName) : key.userName;
    const QString logo = current.sessionServerLogo.value_or(QString());
    const Result<QList<ManagedAccount>> saved =
        co_await m_accounts.saveSessionAccount(key, displayName, logo, stillActive(emit));
    if (!emit.isActive())
        co_return;
    if (saved.isFailure()) {
        authWarn(QStringLiteral("Add account error: ") + saved.failure().message());
        apply(emit, failureChange(QStringLiteral("Failed to add account: ") + saved.failure().message()));
        co_return;
    }
    AuthStateChange change = statusChange(before);
    change.managedAccounts = saved.value();
    change.clearErrorMessage = true;
    apply(emit, change);
}

// Forgets the signed-in account from the saved accounts (its saved secrets go with the row);
// the session itself goes on. Signing an account out at the server is LogoutManageAccount.
QCoro::Task<> AuthBloc::deleteManageAccount(Emit emit) {
    const AuthStatus before = state().status;
    apply(emit, statusChange(AuthStatus::loading));
    const Result<SavedAccountRemoval> removed =
        co_await m_accounts.forgetSessionAccount(sessionAccountKey(), stillActive(emit));
    if (!emit.isActive())
        co_return;
    if (removed.isFailure()) {
        authWarn(QStringLiteral("Delete account error: ") + removed.failure().message());
        apply(emit, failureChange(QStringLiteral("Failed to delete account: ") + removed.failure().message()));
        co_return;
    }
    // The refusal comes as a successful result with a flag, so it has to be tested before the
    // accounts are taken as the new list.
    if (removed.value().refusedOnlyAccount) {
        apply(emit, failureChange(QStringLiteral("Cannot delete the only account. Add another account first.")));
        co_return;
    }
    AuthStateChange change = statusChange(before);
    change.managedAccounts = removed.value().accounts;
    change.clearErrorMessage = true;
    apply(emit, change);
}

QCoro::Task<> AuthBloc::logoutManageAccount(LogoutManageAccount event, Emit emit) {
    const quint64 generation = m_session.generation();
    AuthStateChange start = statusChange(AuthStatus::loading);
    start.clearErrorMessage = true;
    apply(emit, start);
    // Signing the session's own account out ends the session until the next account's is up
    // (whichever way this ends): a late 401 of one of its calls is not the next session's end.
    QPointer<AuthBloc> self(this);
    // Declared before the first await, so each way out from here on is covered. The weak pointer
    // is needed because the frame may be torn down after the bloc itself.
    const AccountSwitchEnd switchEnd([self] {
        if (self)
            self->m_session.finishAccountSwitch();
    });
    std::shared_ptr<bool> ending = switchEnd.ending;
    // Called by signOutAccount if the account turns out to be the session's own. Setting the flag
    // arms the guard above, which pairs this beginAccountSwitch with a finishAccountSwitch; for
    // any other account neither runs.
    auto sessionEnding = [this, ending] {
        *ending = true;
        m_session.beginAccountSwitch();
    };
    const Result<SavedAccountSignOut> done = co_await m_accounts.signOutAccount(
        event.accountId, sessionAccountKey(), stillCurrent(generation, emit), std::move(sessionEnding));
    if (!emit.isActive() || !attemptCurrent(generation, emit))
        co_return;
    if (done.isFailure()) {
        authWarn(QStringLiteral("Logout managed account error: ") + done.failure().message());
        QString shown = done.failure().message();
        // The prefix has 11 characters, so "Exception: Timeout" is shown as "Timeout".
        if (shown.startsWith(QLatin1String("Exception: ")))
            shown = shown.mid(11);
        AuthStateChange change = statusChange(AuthStatus::loggedIn);
        change.errorMessage = shown;
        apply(emit, change);
        co_return;
    }
    // These outcomes are successful results too. Only signedOut goes on; the other two publish
    // their message and end.
    switch (done.value().outcome) {
    case SavedAccountSignOut::Outcome::onlyAccount:
        apply(emit, failureChange(QStringLiteral("Cannot log out the only saved account. Add another account first.")));
        co_return;
    case SavedAccountSignOut::Outcome::notFound:
        apply(emit, failureChange(QStringLiteral("Account not found.")));
        co_return;
    case SavedAccountSignOut::Outcome::signedOut:
        break;
    }
    if (done.value().wasSession) {
        // Awaited and not just started, so the guard in this frame ends the switch only after the
        // next session is up or has failed.
        co_await switchToNextAccount(generation, emit);
        co_return;
    }
    // Another account was signed out, so the session goes on and only the list is read again.
    QList<ManagedAccount> left = co_await m_accounts.load();
    if (!emit.isActive() || !attemptCurrent(generation, emit))
        co_return;
    AuthStateChange change = statusChange(AuthStatus::loggedIn);
    change.managedAccounts = left;
    change.clearErrorMessage = true;
    apply(emit, change);
}

QCoro::Task<> AuthBloc::switchToNextAccount(quint64 generation, Emit emit) {
    // A refresh planned for the account being left must not fire in the middle of the switch, when
    // its tokens are being replaced.
    m_deps.tokenRefresh.cancelScheduledRefresh();
    // The account left ends its streams first (the live connections carry the token they were
    // opened with, the account stream and the market watch its rows): run after the next
    // account's session is announced, they would end that one's instead.
    QPointer<SessionHub> hub(m_deps.session);
    // The hub may be absent, and it may be destroyed during the awaits that follow. The weak
    // pointer is therefore tested again before the streams are reopened.
    if (hub) {
        QCoro::Task<> ended = hub->runSigningOut(SignOutStep::streams, kFirstSessionCache);
        co_await ended;
        if (!emit.isActive() || !attemptCurrent(generation, emit))
            co_return;
    }
    // Runs after the streams have ended and before the saved accounts are read: the list loaded
    // next decides who is signed in, and nothing of the old session may remain by then.
    co_await m_session.clearLocal();
    if (!emit.isActive() || !attemptCurrent(generation, emit))
        co_return;
    QList<ManagedAccount> left = co_await m_accounts.load();
    if (!emit.isActive() || !attemptCurrent(generation, emit))
        co_return;
    // Has to come before the uses of left.first() below, which need at least one row.
    if (left.isEmpty()) {
        AuthStateChange change = signedOutChange();
        change.managedAccounts = left;
        apply(emit, change);
        m_session.navigateToLogin();
        co_return;
    }
    bool serverOk = false;
    // The saved id is text and is checked as in login. An id that is not a number ends the switch
    // with a failure, although the old session has already been cleared.
    const qint64 nextServer = left.first().serverId.trimmed().toLongLong(&serverOk);
    if (!serverOk) {
        AuthStateChange change = failureChange(QStringLiteral("Failed to switch to another account."));
        change.managedAccounts = left;
        apply(emit, change);
        co_return;
    }
    // The password is read again with its row: the state holds none.
    const QString nextPassword = co_await m_accounts.firstSavedPassword();
    if (!emit.isActive() || !attemptCurrent(generation, emit))
        co_return;
    const Result<Unit> switched =
        co_await establishLoggedInSession(nextPassword, nextServer, left.first().userName.trimmed(), generation, emit);
    if (!emit.isActive() || !attemptCurrent(generation, emit))
        co_return;
    if (switched.isFailure()) {
        AuthStateChange change = signedOutChange();
        // Set explicitly, so that the message on the next line is not cleared by the same change.
        change.clearErrorMessage = false;
        change.errorMessage = switched.failure().message();
        change.managedAccounts = left;
        apply(emit, change);
        m_session.navigateToLogin();
        co_return;
    }
    // The live connections reopen with this account's token.
    if (hub) {
        QCoro::Task<> reopened = hub->runAccountSwitched();
        // Nothing of this object is used after this await, so no check of the emitter follows.
        co_await reopened;
    }
}

// ---- sign-out -------------------------------------------------------------------------------

QCoro::Task<> AuthBloc::logout(QString reason, Emit emit) {
    // A sign-out ends every attempt in flight, a sign-in waiting for an earlier sign-out too.
    const bool droppedSignIn = m_deferredSignIn.has_value();
    // Must happen before the test below: a sign-out already running would otherwise start the
    // parked sign-in when it ends, against the user's later wish to be signed out.
    m_deferredSignIn.reset();
    // There is nothing to do if a sign-out is running or no session exists. The status alone does
    // not settle it: with the stored flag still on, an unauthenticated state goes through the full
    // sign-out so that storage is cleared too.
    if (m_session.signOutRunning() ||
        (state().status == AuthStatus::unauthenticated && !m_session.storedFlag(Keys::isLoggedIn))) {
        if (droppedSignIn)
            apply(emit, statusChange(AuthStatus::unauthenticated)); // no longer busy
        m_session.navigateToLogin();
        co_return;
    }
    // The bloc is watched instead of the emitter, because finishSignOut has to run even if this
    // handler is no longer active; otherwise a parked sign-in would never start.
    QPointer<AuthBloc> self(this);
    clearPending();
    co_await m_session.signOut(emit);
    if (!self)
        co_return; // destroyed while waiting: nothing of this holder may be touched
    finishSignOut(emit, reason);
}

// The last step of a sign-out. The session is finished first, because a sign-in added while the
// sign-out still counts as running would only be parked again.
void AuthBloc::finishSignOut(const Emit& emit, const QString& reason) {
    // A sign-in asked for meanwhile goes on at once: the reason would only stand in its way.
    m_session.finishSignOut(emit, m_deferredSignIn ? QString() : reason);
    if (!m_deferredSignIn)
        return;
    // Taken out and reset before it is added: if the added event were parked again, a later reset
    // would wipe it.
    const DeferredSignIn next = *m_deferredSignIn;
    m_deferredSignIn.reset();
    // Adds the event under its own type, so it goes through the registered handler with all its
    // checks, as if the user had just sent it.
    std::visit([this](const auto& event) { add(event); }, next);
}

} // namespace brakenvale
