/*
 * Opens a signed-in session and takes it down again. complete wraps storeSession, which stores the
 * tokens and session values, emits the new state and ends in hydrateAfterLogin; an error raised on
 * the way leads to a roll-back. signOut raises m_generation, shows the signed-out state early,
 * then stops the streams, signs out at the server and clears the local data. The session hub runs
 * the clean-up steps in ranges of SignOutStep. Two checks guard the code after a wait: the
 * generation tells whether this session is still the one meant, and the shared m_alive whether the
 * object still exists.
 */
#include "features/auth/presentation/session_lifecycle.h"

#include "core/errors/app_exception.h"
#include "core/errors/login_session_setup_failure_message.h"
#include "core/network/auth_handler.h"
#include "core/network/request_headers.h"
#include "core/network/token_refresh_service.h"
#include "core/session/session_cache_cleaner.h"
#include "core/session/session_trigger_settings_store.h"
#include "core/storage/hive_storage.h"
#include "core/utils/user_roles.h"
#include "features/auth/domain/auth_logging.h"
#include "features/auth/domain/auth_service.h"
#include "features/auth/domain/server_data.h"
#include "features/auth/domain/user_data.h"
#include "features/auth/presentation/auth_flow_support.h"
#include "features/auth/presentation/auth_session_hooks.h"
#include "features/auth/presentation/saved_accounts.h"

#include <QPointer>

#include <QCborValue>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QJsonDocument>
#include <QTimer>
#include <QUuid>

namespace brakenvale {

using namespace auth_flow;

namespace {

// Collects the session's values so that storeSession can hand them to the storage in one saveAll.
// The profile id, server name and logo are added only when known, never as blank entries.
QList<std::pair<QString, QCborValue>> sessionBatch(const LoginData& data, const QString& userName, qint64 serverId,
                                                   bool isDemo, const QString& stamp, const UserData& user,
                                                   const std::optional<QString>& serverNameFound,
                                                   const std::optional<QString>& logoFound) {
    QList<std::pair<QString, QCborValue>> values;
    values.append({Keys::userName, QCborValue(userName)});
    values.append({Keys::userRole, QCborValue(data.role)});
    values.append({Keys::roleName, QCborValue(data.role)});
    // Kept as text because ServerDirectory::search reads the id back with storedText and compares
    // it as text.
    values.append({Keys::serverId, QCborValue(QString::number(serverId))});
    // signOut writes false under this key and reads it again before it clears, so a true found
    // there means that another session has been stored since.
    values.append({Keys::isLoggedIn, QCborValue(true)});
    values.append({Keys::mustChangePassword, QCborValue(data.mustChangePassword)});
    values.append({Keys::isDemoSession, QCborValue(isDemo)});
    values.append({Keys::isInvestorSession, QCborValue(data.isInvestor())});
    values.append({Keys::chartSessionStamp, QCborValue(stamp)});
    values.append(
        {Keys::userData, QCborValue(QString::fromUtf8(QJsonDocument(user.toJson()).toJson(QJsonDocument::Compact)))});
    // Zero or a negative number counts as no profile: 15 is stored as "15", 0 adds no entry.
    if (data.profileId && *data.profileId > 0)
        values.append({Keys::profileId, QCborValue(QString::number(*data.profileId))});
    if (serverNameFound)
        values.append({Keys::serverName, QCborValue(*serverNameFound)});
    if (logoFound)
        values.append({Keys::serverLogo, QCborValue(*logoFound)});
    return values;
}

// Ids that are not positive stay unset, so they are not passed on as if they were real. A missing
// refresh expiry becomes empty text.
AuthTokenValues tokenValues(const LoginData& data) {
    AuthTokenValues values;
    values.accessToken = data.accessToken;
    values.refreshToken = data.refreshToken;
    values.accessExpiresAt = data.accessTokenExpiresAt();
    values.refreshExpiresAt = data.refreshExpiresAt.value_or(QString()).trimmed();
    values.role = data.role;
    if (data.userId > 0)
        values.userId = data.userId;
    if (data.profileId && *data.profileId > 0)
        values.profileId = data.profileId;
    values.userName = data.username;
    return values;
}

// Builds the user first and then adds the version through copyWith. A blank name, a profile id
// below 1 and an empty role each stay unset. The result is shared and constant, so states can hold
// the same object without copying it.
std::shared_ptr<const UserData> sessionUser(const LoginData& data, const QString& userName, const QString& version) {
    std::optional<QString> profile;
    if (data.profileId && *data.profileId >= 1)
        profile = QString::number(*data.profileId);
    std::optional<UserRoleResponse> role;
    if (!data.role.isEmpty())
        role = UserRoleResponse::fromApiRole(data.role);
    const UserData user(nonBlank(data.username) ? std::optional<QString>(data.username) : std::nullopt, profile,
                        QString::number(data.userId), userName, role);
    return std::make_shared<const UserData>(user.copyWith({}, {}, version));
}

// The timer is the one thing awaitWithin waits for. It fires at the limit, or at once when the
// task ends first, and `done` tells the two apart.
struct SignOutRace {
    QTimer timer;
    bool done = false;
};

// The shared pointer keeps the timer alive when the task ends long after awaitWithin has returned.
// If the task raises, `done` stays false and the wait counts as timed out.
QCoro::Task<> finishSignOutRace(QCoro::Task<> task, std::shared_ptr<SignOutRace> race) {
    co_await task;
    // Set before the timer is restarted, because the waiter reads it as soon as the timer wakes
    // it.
    race->done = true;
    race->timer.start(0);
}

// Waits for `task` at most `limit`; true when it finished in time. The task goes on after a
// time-out, on its own.
QCoro::Task<bool> awaitWithin(QCoro::Task<> task, std::chrono::milliseconds limit) {
    auto race = std::make_shared<SignOutRace>();
    race->timer.setSingleShot(true);
    race->timer.start(limit);
    // The task starts running in this call. If it ends without waiting, `done` is already true and
    // the timer is not awaited. With a limit of 3000 ms, a task of 200 ms gives true after about
    // 200 ms, and one of 5000 ms gives false after 3000 ms.
    finishSignOutRace(std::move(task), race);
    if (!race->done)
        co_await race->timer;
    co_return bool(race->done);
}

// A refusal is logged and counts as finished, so only a slow answer can time out. The service must
// outlive this task, which may run on past the limit.
QCoro::Task<> serverLogout(AuthService& service) {
    const Result<Unit> result = co_await service.logout();
    if (result.isFailure())
        authWarn(QStringLiteral("Logout API error (continuing local clear): ") + result.failure().message());
}

} // namespace

SessionLifecycle::SessionLifecycle(SessionLifecycleDependencies dependencies) : m_deps(std::move(dependencies)) {}

// Waiting coroutines hold their own copy of this pointer, so they can still read the flag after
// the object is gone and stop before they touch a member.
SessionLifecycle::~SessionLifecycle() {
    *m_alive = false;
}

std::optional<QString> SessionLifecycle::storedText(const QString& key) const {
    return auth_flow::storedText(m_deps.storage.get(), key);
}

bool SessionLifecycle::storedFlag(const QString& key) const {
    return auth_flow::storedFlag(m_deps.storage.get(), key);
}

int SessionLifecycle::triggerSettingsRevision() const {
    return m_deps.triggerSettings ? m_deps.triggerSettings->revision() : 0;
}

void SessionLifecycle::navigateToDashboard() {
    if (!m_deps.isChartWindowEngine)
        callHook(m_deps.hooks.navigateToDashboard);
}

// Callers chain ranges by passing the end of one call as the start of the next, as signOut does
// with `notices`; `end` is thus the step after the last one wanted. QPointer turns null when the
// hub is destroyed, and then there is nothing to run.
QCoro::Task<> SessionLifecycle::runSessionSteps(SignOutStep first, SignOutStep end) {
    QPointer<SessionHub> hub(m_deps.session);
    if (!hub)
        co_return;
    QCoro::Task<> steps = hub->runSigningOut(first, end);
    co_await steps;
}

void SessionLifecycle::navigateToLogin() {
    // The steps of these places do not wait (the open pages, the chart windows).
    auto pages = runSessionSteps(SignOutStep::pages, SignOutStep::streams);
    // In a chart window's engine only the page steps run; the chart steps and the sign-in page
    // belong to the other engine's path.
    if (m_deps.isChartWindowEngine)
        return;
    auto chartWindows = runSessionSteps(SignOutStep::chartSession, SignOutStep::exchangeFilter);
    callHook(m_deps.hooks.navigateToSignIn);
}

// The refresh is cancelled first so that a scheduled one does not start while the local data is
// being cleared. With `clear` false the stored data stays and only the state and the page change.
QCoro::Task<> SessionLifecycle::endWithoutSession(bool clear, Emit emit) {
    m_deps.tokenRefresh.cancelScheduledRefresh();
    if (clear)
        co_await clearLocal();
    if (!emit.isActive())
        co_return;
    apply(emit, signedOutChange());
    navigateToLogin();
}

QCoro::Task<> SessionLifecycle::clearLocal() {
    // Copied before the wait, since reading m_alive through a destroyed object afterwards would
    // itself be invalid.
    const std::shared_ptr<bool> alive = m_alive;
    co_await runSessionSteps(SignOutStep::passwordChangeMarker, SignOutStep::notices);
    if (!*alive)
        co_return;
    // The per-session caches' steps run inside the cleaner's clear, after the session's keys.
    co_await m_deps.cacheCleaner.clearAll();
}

// Ends the range at the first session cache, because clearLocal takes care of the caches.
QCoro::Task<> SessionLifecycle::teardownStreams() {
    m_deps.tokenRefresh.cancelScheduledRefresh();
    // The account stream, its coordinator, the support-chat listeners and the live session.
    co_await runSessionSteps(SignOutStep::streams, kFirstSessionCache);
}

QCoro::Task<> SessionLifecycle::rollBack() {
    co_await teardownStreams();
    co_await clearLocal();
}

// ---- completing a session -------------------------------------------------------------------

QCoro::Task<Result<Unit>> SessionLifecycle::complete(SessionCompletion completion, quint64 generation, Emit emit) {
    // The stores and the hooks may raise; this is where that stops and becomes the failure.
    std::exception_ptr failed;
    try {
        co_await storeSession(std::move(completion), generation, emit);
    } catch (...) {
        // The exception is only kept here because C++ does not allow co_await inside a handler;
        // the roll-back below has to wait.
        failed = std::current_exception();
    }
    // An opening that is no longer current is not rolled back, since that could wipe what a newer
    // session has stored.
    if (!failed || !isCurrent(generation, emit))
        co_return Result<Unit>(Unit()); // done, or ended by a sign-out, which clears what was stored
    authWarn(QStringLiteral("Complete login session error: ") + errorText(failed));
    // The session values may be stored in part: roll them back.
    co_await rollBack();
    Result<Unit> shown = UnknownFailure(loginSessionSetupFailureMessage(failed));
    co_return shown;
}

QCoro::Task<> SessionLifecycle::storeSession(SessionCompletion completion, quint64 generation, Emit emit) {
    // Refers into the coroutine's own copy of `completion`, so it stays valid across the waits
    // below.
    const LoginData& data = completion.data;
    co_await m_deps.tokenRefresh.persistAuthTokens(tokenValues(data));
    // A sign-out may run during any of these waits. Writing on after it would put session values
    // back that it is clearing.
    if (!isCurrent(generation, emit))
        co_return;
    co_await m_deps.cacheCleaner.clearAll(SessionCacheCleaner::authenticationKeys());
    if (!isCurrent(generation, emit))
        co_return;
    const QString version = HeaderType::selector(HeaderMiscTypes::versionNo);
    const std::shared_ptr<const UserData> user = sessionUser(data, completion.userName, version);
    // Written a second time so that the tokens are in place whatever the clean-up above removed.
    co_await m_deps.tokenRefresh.persistAuthTokens(tokenValues(data));
    if (!isCurrent(generation, emit))
        co_return;

    // Branding of the chosen server, from the last server search.
    const QString serverText = QString::number(completion.serverId).trimmed();
    std::optional<QString> serverNameFound;
    std::optional<QString> logoFound;
    // Read after the waits, so it holds the latest server list. If server 7 is in it, its name and
    // logo are used; if not, the name stays unset and only the logo has a stored fallback.
    const AuthState current = emit.state();
    if (current.serverData) {
        for (const ServerData& server : *current.serverData) {
            if (QString::number(server.id) != serverText)
                continue;
            serverNameFound = nonBlank(server.serverName);
            logoFound = nonBlank(server.logo);
            break;
        }
    }
    if (!logoFound)
        logoFound = nonBlank(storedText(Keys::serverLogo).value_or(QString()));
    if (logoFound && m_deps.hooks.prefetchLogo)
        m_deps.hooks.prefetchLogo(*logoFound);

    // Made once, then stored and bound below, so that the storage and the chart windows work with
    // the same stamp.
    const QString stamp = m_deps.hooks.createChartSessionStamp ? m_deps.hooks.createChartSessionStamp()
                                                               : QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (m_deps.storage) {
        co_await m_deps.storage->saveAll(sessionBatch(data, completion.userName, completion.serverId,
                                                      completion.isDemoSession, stamp, *user, serverNameFound,
                                                      logoFound));
        if (!isCurrent(generation, emit))
            co_return;
    }
    if (m_deps.hooks.bindChartSessionStamp)
        m_deps.hooks.bindChartSessionStamp(stamp);
    // There is no wait between the last check and the new state below, so a sign-out cannot slip
    // in between, and an abandoned opening schedules no refresh.
    m_deps.tokenRefresh.scheduleNextRefresh();

    AuthStateChange change =
        statusChange(data.mustChangePassword ? AuthStatus::mustChangePassword : AuthStatus::loggedIn);
    change.userData = user;
    change.sessionServerId = serverText;
    change.sessionServerLogo = logoFound;
    // Emptied so that no earlier list is shown with the new session; hydrateAfterLogin delivers
    // the real one.
    change.managedAccounts = QList<ManagedAccount>{};
    change.clearErrorMessage = true;
    change.clearMfaPending = true;
    change.triggerSettingsRevision = triggerSettingsRevision();
    apply(emit, change);

    // A user who must change the password is not sent to the dashboard. An error from the page
    // change is only logged, as the session is already open.
    if (!data.mustChangePassword && completion.navigate) {
        const std::function<void()> toDashboard = [this] { navigateToDashboard(); };
        callHookNonFatal(toDashboard, QStringLiteral("Navigate after login (non-fatal): "));
    }
    const QString displayName = nonBlank(data.username).value_or(completion.userName);
    // Awaited inside this coroutine, so an error raised there still reaches complete and rolls the
    // session back.
    co_await hydrateAfterLogin(data.accessToken, displayName, logoFound.value_or(QString()), completion.password,
                               data.role, serverText, completion.userName, generation, emit);
}

QCoro::Task<> SessionLifecycle::hydrateAfterLogin(QString accessToken, QString displayName, QString logo,
                                                  QString password, QString role, QString serverId, QString userName,
                                                  quint64 generation, Emit emit) {
    // Every role with trigger settings reads its own: staff may have switched a master's or a
    // client's permissions off, and its screens hide what they gate.
    if (m_deps.triggerSettings && SessionTriggerSettingsStore::shouldLoadTriggersForRole(role)) {
        co_await m_deps.triggerSettings->loadForSessionRole(role);
        if (!isCurrent(generation, emit))
            co_return;
    }
    SavedAccountEntry entry;
    entry.accessToken = accessToken;
    entry.displayName = displayName;
    entry.password = password;
    entry.role = role;
    entry.serverId = serverId;
    entry.logo = logo;
    entry.userName = userName;
    QList<ManagedAccount> accounts = co_await m_deps.accounts.save(entry);
    if (!isCurrent(generation, emit))
        co_return;
    // save gave the logo to this account's row only; this spreads it to the other saved accounts
    // of the server.
    if (!logo.isEmpty()) {
        co_await m_deps.accounts.updateLogo(logo, serverId);
        if (!isCurrent(generation, emit))
            co_return;
    }
    AuthStateChange change;
    change.managedAccounts = accounts;
    // Read again because loading the trigger settings may have moved the revision since the first
    // state was shown.
    change.triggerSettingsRevision = triggerSettingsRevision();
    apply(emit, change);
}

// ---- sign-out -------------------------------------------------------------------------------

QCoro::Task<> SessionLifecycle::signOut(Emit emit) {
    const std::shared_ptr<bool> alive = m_alive;
    // Stays set until finishSignOut, which also ends what beginSessionEnd starts below; each
    // sign-out therefore has to be followed by that call.
    m_signOutRunning = true;
    // Raised before the first wait, so a session still being opened finds itself outdated at its
    // next check.
    const quint64 generation = ++m_generation;
    m_deps.authHandler.beginSessionEnd();
    // The chart windows' session stamp and the chart windows; these steps do not wait.
    auto chartSession = runSessionSteps(SignOutStep::chartSession, SignOutStep::exchangeFilter);
    // The box and the hooks may raise; this is where that stops: the local session is cleared
    // all the same.
    bool failed = false;
    QString failure;
    try {
        if (m_deps.storage) {
            // Read as false from here on; the sign-out goes on while the box's writer syncs it
            // (the clearing below is queued after it).
            auto flagging = m_deps.storage->save(Keys::isLoggedIn, QCborValue(false)); // runs on by itself
        }
        // The filters and the password-change marker, before the signed-out state shows.
        co_await runSessionSteps(SignOutStep::exchangeFilter, SignOutStep::notices);
        if (!*alive)
            co_return;
        // Shown before the server has answered, so the user does not wait for the network;
        // signOutInProgress tells that work is still going on.
        AuthStateChange out = signedOutChange();
        out.clearMfaPending = true;
        out.signOutInProgress = true;
        apply(emit, out);
        co_await runSessionSteps(SignOutStep::notices, SignOutStep::pages);
        if (!*alive)
            co_return;
        navigateToLogin();

        // Streams and the server sign-out together; the stored tokens are still in place.
        QCoro::Task<bool> streams = awaitWithin(teardownStreams(), m_deps.streamTeardownLimit);
        std::optional<QCoro::Task<bool>> server;
        if (!m_deps.isChartWindowEngine)
            server.emplace(awaitWithin(serverLogout(m_deps.service), m_deps.serverLogoutLimit));
        const bool streamsDone = co_await streams;
        if (!streamsDone)
            authWarn(QStringLiteral("Stream tear-down timed out (continuing local clear)"));
        if (server) {
            const bool serverDone = co_await *server;
            if (!serverDone)
                authWarn(QStringLiteral("Logout API error (continuing local clear): timed out"));
        }
        if (!*alive)
            co_return;
        // This sign-out's session only: nothing may have opened one since, but what is stored
        // is the judge (the sign-out wrote false under the logged-in flag).
        if (generation == m_generation && !storedFlag(Keys::isLoggedIn)) {
            co_await clearLocal();
            if (!*alive)
                co_return;
            navigateToLogin();
        }
        // The saved accounts outlast the sign-out, so the sign-in page gets a fresh list of them.
        QList<ManagedAccount> accounts = co_await m_deps.accounts.load();
        if (emit.isActive()) {
            AuthStateChange change;
            change.managedAccounts = accounts;
            change.clearErrorMessage = true;
            apply(emit, change);
        }
    } catch (const std::exception& e) {
        // Only noted here, because the clearing below needs co_await, which a handler cannot
        // contain.
        failed = true;
        failure = QString::fromUtf8(e.what());
    }
    if (failed && *alive) {
        authWarn(QStringLiteral("Logout error: ") + failure);
        // The same test as in the normal path, so that a failed sign-out does not clear a session
        // stored since.
        if (generation == m_generation && !storedFlag(Keys::isLoggedIn))
            co_await clearLocal();
        if (emit.isActive()) {
            AuthStateChange change = statusChange(AuthStatus::unauthenticated);
            change.clearUserData = true;
            apply(emit, change);
            navigateToLogin();
        }
    }
}

// Marks the session end on the handler without the rest of signOut; finishAccountSwitch has to
// follow.
void SessionLifecycle::beginAccountSwitch() {
    m_deps.authHandler.beginSessionEnd();
}

void SessionLifecycle::finishAccountSwitch() {
    // A sign-out that began meanwhile ends the session end itself.
    if (!m_signOutRunning)
        m_deps.authHandler.finishSessionEnd();
}

// Closes what signOut began. A reason of " Session expired " gives the status failure with the
// message "Session expired"; a blank one leaves the status as the sign-out set it.
void SessionLifecycle::finishSignOut(const Emit& emit, const QString& reason) {
    m_deps.authHandler.finishSessionEnd();
    m_signOutRunning = false;
    AuthStateChange ended;
    ended.signOutInProgress = false;
    // A session the server ended says why on the sign-in page, as a refused sign-in does.
    if (!reason.trimmed().isEmpty()) {
        m_deps.authHandler.setSessionEndReason(reason);
        ended.status = AuthStatus::failure;
        ended.errorMessage = reason.trimmed();
    }
    apply(emit, ended);
}

} // namespace brakenvale
