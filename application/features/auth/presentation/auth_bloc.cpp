#include "features/auth/presentation/auth_bloc.h"

#include "core/constants/user_roles.h"
#include "core/network/api_environment_state.h"
#include "core/errors/app_exception.h"
#include "core/errors/login_session_setup_failure_message.h"
#include "core/network/auth_handler.h"
#include "core/network/request_headers.h"
#include "core/network/token_refresh_service.h"
#include "core/session/session_cache_cleaner.h"
#include "core/session/session_trigger_settings_store.h"
#include "core/socket/socket_bootstrap.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_storage.h"
#include "features/auth/data/auth_logging.h"
#include "features/auth/data/login_reply.h"
#include "features/auth/domain/auth_service.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QUuid>

namespace brakenvale {
namespace {

namespace Keys {
const QString userName = QStringLiteral("brakenvale_user_name");
const QString userRole = QStringLiteral("brakenvale_user_role");
const QString roleName = QStringLiteral("brakenvale_role_name");
const QString serverId = QStringLiteral("brakenvale_server_id");
const QString isLoggedIn = QStringLiteral("brakenvale_is_logged_in");
const QString mustChangePassword = QStringLiteral("brakenvale_must_change_password");
const QString isDemoSession = QStringLiteral("brakenvale_is_demo_session");
const QString isInvestorSession = QStringLiteral("brakenvale_is_investor_session");
const QString chartSessionStamp = QStringLiteral("brakenvale_chart_session_stamp");
const QString userData = QStringLiteral("brakenvale_user_data");
const QString profileId = QStringLiteral("brakenvale_profile_id");
const QString userId = QStringLiteral("brakenvale_user_id");
const QString serverName = QStringLiteral("brakenvale_server_name");
const QString serverLogo = QStringLiteral("brakenvale_server_logo");
const QString authToken = QStringLiteral("brakenvale_auth_token");
const QString refreshToken = QStringLiteral("brakenvale_refresh_token");
} // namespace Keys

const QString kSomethingWentWrong = QStringLiteral("Something Went Wrong.");
const QString kMfaRequiredForSwitch = QStringLiteral("MFA verification required. Please sign in from the login screen.");

void apply(const Emitter<AuthState>& emit, const AuthStateChange& change) {
    emit.update([&change](const AuthState& state) { return state.copyWith(change); });
}

AuthStateChange statusChange(AuthStatus status) {
    AuthStateChange change;
    change.status = status;
    return change;
}

AuthStateChange failureChange(const QString& message) {
    AuthStateChange change;
    change.status = AuthStatus::failure;
    change.errorMessage = message;
    return change;
}

AuthStateChange signedOutChange() {
    AuthStateChange change;
    change.status = AuthStatus::unauthenticated;
    change.clearUserData = true;
    change.clearSessionServerId = true;
    change.clearSessionServerLogo = true;
    change.clearErrorMessage = true;
    return change;
}

AuthStateChange mfaErrorChange(const QString& message) {
    AuthStateChange change;
    change.status = AuthStatus::mfaRequired;
    change.mfaSubmitting = false;
    change.errorMessage = message;
    return change;
}

QString errorTextOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.message();
    } catch (const FormatException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QJsonValue maskTokens(const QJsonValue& value) {
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const bool secret = it.key() == QLatin1String("access_token") || it.key() == QLatin1String("refresh_token") ||
                                it.key() == QLatin1String("mfa_token");
            out.insert(it.key(), secret ? QJsonValue(QStringLiteral("***")) : maskTokens(it.value()));
        }
        return out;
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& item : value.toArray())
            out.append(maskTokens(item));
        return out;
    }
    return value;
}

std::optional<QString> nonBlank(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QList<std::pair<QString, QCborValue>> sessionBatch(const LoginData& data, const QString& userName, qint64 serverId,
                                                   bool isDemo, const QString& stamp, const UserData& user,
                                                   const std::optional<QString>& serverNameFound,
                                                   const std::optional<QString>& logoFound) {
    QList<std::pair<QString, QCborValue>> values;
    values.append({Keys::userName, QCborValue(userName)});
    values.append({Keys::userRole, QCborValue(data.role)});
    values.append({Keys::roleName, QCborValue(data.role)});
    values.append({Keys::serverId, QCborValue(QString::number(serverId))});
    values.append({Keys::isLoggedIn, QCborValue(true)});
    values.append({Keys::mustChangePassword, QCborValue(data.mustChangePassword)});
    values.append({Keys::isDemoSession, QCborValue(isDemo)});
    values.append({Keys::isInvestorSession, QCborValue(data.isInvestor())});
    values.append({Keys::chartSessionStamp, QCborValue(stamp)});
    values.append({Keys::userData,
                   QCborValue(QString::fromUtf8(QJsonDocument(user.toJson()).toJson(QJsonDocument::Compact)))});
    if (data.profileId && *data.profileId > 0)
        values.append({Keys::profileId, QCborValue(QString::number(*data.profileId))});
    if (serverNameFound)
        values.append({Keys::serverName, QCborValue(*serverNameFound)});
    if (logoFound)
        values.append({Keys::serverLogo, QCborValue(*logoFound)});
    return values;
}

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

struct Race {
    QTimer timer;
    bool done = false;
};

QCoro::Task<> finishInto(QCoro::Task<> task, std::shared_ptr<Race> race) {
    co_await task;
    race->done = true;
    race->timer.start(0);
}

// Waits for `task` at most `limit`; true when it finished in time. The task goes on after a
// time-out, on its own.
QCoro::Task<bool> awaitWithin(QCoro::Task<> task, std::chrono::milliseconds limit) {
    auto race = std::make_shared<Race>();
    race->timer.setSingleShot(true);
    race->timer.start(limit);
    finishInto(std::move(task), race);
    if (!race->done)
        co_await qCoro(&race->timer, &QTimer::timeout);
    co_return bool(race->done);
}

QCoro::Task<> serverLogout(AuthService& service) {
    const Result<Unit> result = co_await service.logout();
    if (result.isFailure())
        authWarn(QStringLiteral("Logout API error (continuing local clear): ") + result.failure().message());
}

QCoro::Task<> socketsDown(SocketBootstrap* sockets) {
    if (sockets)
        co_await sockets->onLogout();
}

QVariantList variantList(const QString& a) { return QVariantList() << a; }
QVariantList variantList(const QString& a, const QString& b) { return QVariantList() << a << b; }

void call(const std::function<void()>& hook) {
    if (hook)
        hook();
}

} // namespace

AuthBloc::AuthBloc(AuthBlocDependencies dependencies, QObject* parent)
    : Bloc(AuthState{}, parent), m_deps(std::move(dependencies)) {
    on<AppInit>([](AppInit, Emit emit) {
        AuthStateChange change;
        change.isAppInitialized = true;
        apply(emit, change);
    });
    on<CheckAuthStatus>([this](CheckAuthStatus, Emit emit) { return checkAuthStatus(std::move(emit)); });
    on<AuthLogin>([this](AuthLogin e, Emit emit) { return login(std::move(e), std::move(emit)); });
    on<AuthLoginMfa>([this](AuthLoginMfa e, Emit emit) { return loginMfa(std::move(e), std::move(emit)); });
    on<AuthCancelMfaLogin>([this](AuthCancelMfaLogin, Emit emit) {
        clearPending();
        AuthStateChange change = statusChange(AuthStatus::initial);
        change.clearMfaPending = true;
        change.clearErrorMessage = true;
        apply(emit, change);
    });
    on<AuthDemoLogin>([this](AuthDemoLogin, Emit emit) { return demoLogin(std::move(emit)); });
    on<AuthLogout>([this](AuthLogout, Emit emit) { return logout(std::move(emit)); });
    on<SearchServer>([this](SearchServer e, Emit emit) { return searchServer(std::move(e), std::move(emit)); },
                     EventRule::restartable);
    on<FetchManageAccount>([this](FetchManageAccount, Emit emit) { return fetchManageAccount(std::move(emit)); });
    on<LogoutManageAccount>(
        [this](LogoutManageAccount e, Emit emit) { return logoutManageAccount(std::move(e), std::move(emit)); });
    on<AddManageAccount>([this](AddManageAccount, Emit emit) { return addManageAccount(std::move(emit)); });
    on<DeleteManageAccount>([this](DeleteManageAccount, Emit emit) { return deleteManageAccount(std::move(emit)); });
    if (m_deps.environment)
        QObject::connect(m_deps.environment, &ApiEnvironmentState::currentChanged, this,
                         [this] { onEnvironmentChanged(); });
}

void AuthBloc::onEnvironmentChanged() {
    // The servers found belong to the previous environment: none of them may be chosen, and a
    // search still under way is void.
    ++m_searchGeneration;
    if (isClosed())
        return;
    updateState([](const AuthState& state) {
        AuthStateChange change;
        change.clearServerData = true;
        change.serverSearchFailed = false;
        return state.copyWith(change);
    });
}

bool AuthBloc::deferWhileSigningOut(DeferredSignIn event, const Emit& emit) {
    if (!m_logoutRunning)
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

QMetaObject::Connection AuthBloc::onTransition(QObject* context, Transition listener) {
    auto previous = std::make_shared<AuthState>(state());
    return QObject::connect(this, &StateHolder::stateChanged, context,
                            [this, previous, listener = std::move(listener)] {
                                const AuthState current = state();
                                const AuthState before = *previous;
                                *previous = current;
                                listener(before, current);
                            });
}

bool AuthBloc::isDemoSession() const {
    if (!m_deps.storage)
        return false;
    const auto value = m_deps.storage->read<QCborValue>(Keys::isDemoSession);
    return value && value->isBool() && value->toBool();
}

std::optional<QString> AuthBloc::storedText(const QString& key) const {
    if (!m_deps.storage)
        return std::nullopt;
    const auto value = m_deps.storage->read<QCborValue>(key);
    if (!value || value->isNull() || value->isUndefined())
        return std::nullopt;
    if (value->isString())
        return value->toString();
    if (value->isInteger())
        return QString::number(value->toInteger());
    if (value->isBool())
        return value->toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return std::nullopt;
}

bool AuthBloc::storedFlag(const QString& key) const { return sessionFlagIsTrue(storedText(key)); }

int AuthBloc::triggerSettingsRevision() const {
    return m_deps.triggerSettings ? m_deps.triggerSettings->revision() : 0;
}

void AuthBloc::navigateToDashboard() {
    if (!m_deps.isChartWindowEngine)
        call(m_deps.hooks.navigateToDashboard);
}

void AuthBloc::navigateToLogin() {
    call(m_deps.hooks.clearOpenPages);
    if (m_deps.isChartWindowEngine)
        return;
    call(m_deps.hooks.closeChartWindows);
    call(m_deps.hooks.navigateToSignIn);
}

std::optional<QString> AuthBloc::messageToShow(const ApiParser<QJsonValue>& result) {
    if (result.message && !result.message->isEmpty())
        return result.message;
    if (result.exception && !result.exception->isEmpty())
        return result.exception;
    if (result.data)
        return LoginReply::failureMessage(*result.data);
    return std::nullopt;
}

QString AuthBloc::loginScreenErrorWithApiDebug(const QString& message, const ApiParser<QJsonValue>& result) {
    const QString lowered = message.trimmed().toLower();
    if (message != kSomethingWentWrong && lowered != QLatin1String("something went wrong.") &&
        lowered != QLatin1String("something went wrong"))
        return message;
    QStringList parts;
    parts << QStringLiteral("statusType=") + toString(result.statusType);
    if (result.exception && !result.exception->trimmed().isEmpty())
        parts << QStringLiteral("exception=") + *result.exception;
    if (!result.data || result.data->isNull() || result.data->isUndefined()) {
        parts << QStringLiteral("api=(null body)");
    } else if (result.data->isString()) {
        parts << QStringLiteral("api=") + result.data->toString();
    } else {
        const QJsonValue masked = maskTokens(*result.data);
        const QByteArray json = masked.isObject() ? QJsonDocument(masked.toObject()).toJson(QJsonDocument::Compact)
                                : masked.isArray() ? QJsonDocument(masked.toArray()).toJson(QJsonDocument::Compact)
                                                   : masked.toVariant().toString().toUtf8();
        parts << QStringLiteral("api=") + QString::fromUtf8(json);
    }
    QString line = parts.join(QStringLiteral(" | "));
    if (line.size() > 900)
        line = line.left(900) + QChar(0x2026);
    return message + QLatin1Char('\n') + line;
}

std::optional<QString> AuthBloc::resolveManagedAccountLogo(const QString& serverId,
                                                           const QHash<QString, QString>& logosByServerId,
                                                           const QString& sessionServerId, const QString& sessionLogo,
                                                           const QString& accountLogo) {
    if (auto own = nonBlank(accountLogo))
        return own;
    const QString server = serverId.trimmed();
    if (!server.isEmpty()) {
        if (auto mapped = nonBlank(logosByServerId.value(server)))
            return mapped;
        if (sessionServerId.trimmed() == server)
            return nonBlank(sessionLogo);
    }
    return std::nullopt;
}

// ---- start-up -------------------------------------------------------------------------------

QCoro::Task<> AuthBloc::checkAuthStatus(Emit emit) {
    if (!m_deps.isChartWindowEngine) {
        const AuthStatus status = state().status;
        if (status == AuthStatus::loggedIn || status == AuthStatus::mustChangePassword)
            co_return;
        co_await endLaunchWithoutSession(true, emit);
        co_return;
    }
    const bool loggedIn = storedFlag(Keys::isLoggedIn);
    const std::optional<QString> refresh = storedText(Keys::refreshToken);
    if (!loggedIn || TokenRefreshService::accessTokenMissingOrInvalid(storedText(Keys::authToken))) {
        co_await endLaunchWithoutSession(loggedIn || (refresh && !refresh->isEmpty()), emit);
        co_return;
    }
    if (m_deps.triggerSettings) {
        co_await m_deps.triggerSettings->loadForSessionRole(storedText(Keys::userRole).value_or(QString()));
        if (!emit.isActive())
            co_return;
    }
    std::shared_ptr<const UserData> user;
    const QString stored = storedText(Keys::userData).value_or(QString());
    if (!stored.isEmpty()) {
        try {
            const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8());
            if (!doc.isObject())
                throw FormatException(QStringLiteral("stored user data is not a JSON object"));
            UserData read = UserData::fromJson(doc.object());
            const QString storedUserId = storedText(Keys::userId).value_or(QString());
            const QString storedProfileId = storedText(Keys::profileId).value_or(QString());
            std::optional<QString> userId;
            std::optional<QString> profileId;
            if (read.userId().value_or(QString()).isEmpty() && !storedUserId.isEmpty())
                userId = storedUserId;
            if (read.profileId().value_or(QString()).isEmpty() && !storedProfileId.isEmpty())
                profileId = storedProfileId;
            user = std::make_shared<const UserData>(
                read.copyWith(userId, profileId, HeaderType::selector(HeaderMiscTypes::versionNo)));
        } catch (const std::exception& e) {
            authWarn(QStringLiteral("Error parsing user data: ") + QString::fromUtf8(e.what()));
        }
    }
    const bool mustChange = storedFlag(Keys::mustChangePassword);
    AuthStateChange change = statusChange(mustChange ? AuthStatus::mustChangePassword : AuthStatus::loggedIn);
    change.userData = user;
    change.sessionServerId = storedText(Keys::serverId);
    change.sessionServerLogo = storedText(Keys::serverLogo);
    change.triggerSettingsRevision = triggerSettingsRevision();
    apply(emit, change);
    if (m_deps.hooks.syncExchangeFilter)
        m_deps.hooks.syncExchangeFilter(state());
    QList<ManagedAccount> accounts = co_await loadManagedAccounts();
    if (!emit.isActive())
        co_return;
    AuthStateChange withAccounts;
    withAccounts.managedAccounts = accounts;
    apply(emit, withAccounts);
    if (mustChange)
        navigateToLogin();
    else
        navigateToDashboard();
}

QCoro::Task<> AuthBloc::endLaunchWithoutSession(bool clear, Emit emit) {
    m_deps.tokenRefresh.cancelScheduledRefresh();
    if (clear)
        co_await clearLocalAuthSession();
    if (!emit.isActive())
        co_return;
    apply(emit, signedOutChange());
    navigateToLogin();
}

QCoro::Task<> AuthBloc::clearLocalAuthSession() {
    call(m_deps.hooks.forgetPasswordChangeMarker);
    co_await m_deps.cacheCleaner.clearAll();
}

// ---- sign-in --------------------------------------------------------------------------------

QCoro::Task<> AuthBloc::login(AuthLogin event, Emit emit) {
    if (deferWhileSigningOut(event, emit))
        co_return;
    const quint64 generation = m_sessionGeneration;
    clearPending();
    AuthStateChange start = statusChange(AuthStatus::loading);
    start.clearErrorMessage = true;
    start.clearMfaPending = true;
    apply(emit, start);

    const QString userName = event.userName.trimmed();
    bool serverOk = false;
    const qint64 serverId = event.serverId.trimmed().toLongLong(&serverOk);
    if (userName.isEmpty() || event.password.isEmpty() || !serverOk) {
        apply(emit, failureChange(QStringLiteral("Please fill all details.")));
        co_return;
    }

    ApiParser<QJsonValue> result = co_await m_deps.service.login(event.password, serverId, userName);
    if (!attemptCurrent(generation, emit))
        co_return;
    if (result.statusType != ApiResponseType::success || !result.data) {
        const QString shown = messageToShow(result).value_or(kSomethingWentWrong);
        authWarn(QStringLiteral("[LOGIN] failed statusType=") + toString(result.statusType) + QStringLiteral(" err=") +
                 shown + QStringLiteral(" exception=") + result.exception.value_or(QString()));
        apply(emit, failureChange(loginScreenErrorWithApiDebug(shown, result)));
        co_return;
    }
    if (!result.data->isObject()) {
        const QString shown = LoginReply::failureMessage(*result.data).value_or(kSomethingWentWrong);
        apply(emit, failureChange(loginScreenErrorWithApiDebug(shown, result)));
        co_return;
    }
    const QJsonObject reply = result.data->toObject();
    if (const auto challenge = LoginMfaChallenge::fromLoginResponse(reply)) {
        m_pending = PendingSecrets{challenge->mfaToken, event.password};
        AuthStateChange change = statusChange(AuthStatus::mfaRequired);
        change.mfaUsername = challenge->username.isEmpty() ? userName : challenge->username;
        change.pendingLoginUserName = userName;
        change.pendingLoginServerId = serverId;
        change.pendingLoginIsSwitchAccount = event.isSwitchAccount;
        change.clearErrorMessage = true;
        apply(emit, change);
        co_return;
    }
    std::optional<LoginResponse> parsed;
    try {
        parsed = LoginResponse::fromJson(reply);
    } catch (const std::exception& e) {
        authWarn(QStringLiteral("Login parse error: ") + QString::fromUtf8(e.what()));
        const QString shown =
            LoginReply::failureMessage(*result.data).value_or(QStringLiteral("Invalid login response from server."));
        apply(emit, failureChange(loginScreenErrorWithApiDebug(shown, result)));
        co_return;
    }
    Completion completion;
    completion.data = parsed->data;
    completion.navigate = !event.isSwitchAccount;
    completion.password = event.password;
    completion.serverId = serverId;
    completion.userName = userName;
    const std::optional<QString> error = co_await completeLoginSession(completion, generation, emit);
    if (!attemptCurrent(generation, emit))
        co_return;
    if (error)
        apply(emit, failureChange(*error));
}

QCoro::Task<> AuthBloc::loginMfa(AuthLoginMfa event, Emit emit) {
    const quint64 generation = m_sessionGeneration;
    const AuthState current = state();
    const QString code = event.code.trimmed();
    const QString userName = current.pendingLoginUserName.value_or(QString()).trimmed();
    if (!m_pending || m_pending->mfaToken.trimmed().isEmpty() || userName.isEmpty() || code.isEmpty() ||
        !current.pendingLoginServerId) {
        clearPending();
        AuthStateChange change = failureChange(QStringLiteral("MFA session expired. Please sign in again."));
        change.clearMfaPending = true;
        apply(emit, change);
        co_return;
    }
    const PendingSecrets pending = *m_pending;
    const qint64 serverId = *current.pendingLoginServerId;
    const bool isSwitch = current.pendingLoginIsSwitchAccount;
    AuthStateChange submitting;
    submitting.mfaSubmitting = true;
    submitting.clearErrorMessage = true;
    apply(emit, submitting);

    ApiParser<QJsonValue> result = co_await m_deps.service.loginMfa(code, pending.mfaToken);
    if (!attemptCurrent(generation, emit))
        co_return;
    if (result.statusType != ApiResponseType::success || !result.data) {
        apply(emit, mfaErrorChange(messageToShow(result).value_or(kSomethingWentWrong)));
        co_return;
    }
    if (!result.data->isObject()) {
        apply(emit, mfaErrorChange(kSomethingWentWrong));
        co_return;
    }
    std::optional<LoginResponse> parsed;
    std::exception_ptr parseError;
    try {
        parsed = LoginResponse::fromJson(result.data->toObject());
    } catch (const std::exception& e) {
        authWarn(QStringLiteral("Login MFA error: ") + QString::fromUtf8(e.what()));
        parseError = std::current_exception();
    }
    if (parseError) {
        apply(emit, mfaErrorChange(loginSessionSetupFailureMessage(parseError)));
        co_return;
    }
    // The step is over whatever the completion gives: the pending password goes now.
    clearPending();
    Completion completion;
    completion.data = parsed->data;
    completion.navigate = !isSwitch;
    completion.password = pending.password;
    completion.serverId = serverId;
    completion.userName = userName;
    const std::optional<QString> error = co_await completeLoginSession(completion, generation, emit);
    if (!attemptCurrent(generation, emit))
        co_return;
    if (error) {
        AuthStateChange change = failureChange(*error);
        change.clearMfaPending = true;
        apply(emit, change);
    }
}

QCoro::Task<> AuthBloc::demoLogin(Emit emit) {
    if (deferWhileSigningOut(AuthDemoLogin{}, emit))
        co_return;
    const quint64 generation = m_sessionGeneration;
    clearPending();
    AuthStateChange start = statusChange(AuthStatus::loading);
    start.clearErrorMessage = true;
    start.clearMfaPending = true;
    apply(emit, start);
    ApiParser<QJsonValue> result = co_await m_deps.service.demoLogin();
    if (!attemptCurrent(generation, emit))
        co_return;
    if (result.statusType != ApiResponseType::success || !result.data) {
        apply(emit, failureChange(messageToShow(result).value_or(kSomethingWentWrong)));
        co_return;
    }
    if (!result.data->isObject()) {
        apply(emit, failureChange(LoginReply::failureMessage(*result.data).value_or(kSomethingWentWrong)));
        co_return;
    }
    std::optional<LoginResponse> parsed;
    try {
        parsed = LoginResponse::fromJson(result.data->toObject());
    } catch (const std::exception& e) {
        authWarn(QStringLiteral("Demo login parse error: ") + QString::fromUtf8(e.what()));
        apply(emit, failureChange(LoginReply::failureMessage(*result.data)
                                      .value_or(QStringLiteral("Invalid demo login response from server."))));
        co_return;
    }
    Completion completion;
    completion.data = parsed->data;
    completion.navigate = true;
    completion.serverId = 0;
    completion.userName = nonBlank(parsed->data.username).value_or(QStringLiteral("demo"));
    completion.isDemoSession = true;
    const std::optional<QString> error = co_await completeLoginSession(completion, generation, emit);
    if (!attemptCurrent(generation, emit))
        co_return;
    if (error)
        apply(emit, failureChange(*error));
}

// ---- completing a session -------------------------------------------------------------------

QCoro::Task<std::optional<QString>> AuthBloc::completeLoginSession(Completion completion, quint64 generation,
                                                                  Emit emit) {
    bool stored = false;
    std::exception_ptr failed;
    std::optional<QString> logoFound;
    try {
        const LoginData& data = completion.data;
        stored = true;
        co_await m_deps.tokenRefresh.persistAuthTokens(tokenValues(data));
        if (!attemptCurrent(generation, emit))
            co_return std::nullopt;
        co_await m_deps.cacheCleaner.clearAll(SessionCacheCleaner::authenticationKeys());
        if (!attemptCurrent(generation, emit))
            co_return std::nullopt;
        if (!m_deps.isChartWindowEngine)
            call(m_deps.hooks.closeChartWindows);
        const QString version = HeaderType::selector(HeaderMiscTypes::versionNo);
        const std::shared_ptr<const UserData> user = sessionUser(data, completion.userName, version);
        co_await m_deps.tokenRefresh.persistAuthTokens(tokenValues(data));
        if (!attemptCurrent(generation, emit))
            co_return std::nullopt;

        // Branding of the chosen server, from the last server search.
        const QString serverText = QString::number(completion.serverId).trimmed();
        std::optional<QString> serverNameFound;
        const AuthState current = state();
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

        const QString stamp = m_deps.hooks.createChartSessionStamp ? m_deps.hooks.createChartSessionStamp()
                                                                   : QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (m_deps.storage) {
            co_await m_deps.storage->saveAll(sessionBatch(data, completion.userName, completion.serverId,
                                                          completion.isDemoSession, stamp, *user, serverNameFound,
                                                          logoFound));
            if (!attemptCurrent(generation, emit))
                co_return std::nullopt;
        }
        if (m_deps.hooks.bindChartSessionStamp)
            m_deps.hooks.bindChartSessionStamp(stamp);
        m_deps.tokenRefresh.scheduleNextRefresh();
        try {
            call(m_deps.hooks.resetUserFilter);
        } catch (const std::exception& e) {
            authWarn(QStringLiteral("Reset user filter on login (non-fatal): ") + QString::fromUtf8(e.what()));
        }

        AuthStateChange change =
            statusChange(data.mustChangePassword ? AuthStatus::mustChangePassword : AuthStatus::loggedIn);
        change.userData = user;
        change.sessionServerId = serverText;
        change.sessionServerLogo = logoFound;
        change.managedAccounts = QList<ManagedAccount>{};
        change.clearErrorMessage = true;
        change.clearMfaPending = true;
        change.triggerSettingsRevision = triggerSettingsRevision();
        apply(emit, change);

        try {
            if (m_deps.hooks.syncExchangeFilter)
                m_deps.hooks.syncExchangeFilter(state());
        } catch (const std::exception& e) {
            authWarn(QStringLiteral("Sync exchange filter on login (non-fatal): ") + QString::fromUtf8(e.what()));
        }
        call(m_deps.hooks.reloadUserFilterUsers);
        if (!data.mustChangePassword && completion.navigate) {
            try {
                navigateToDashboard();
            } catch (const std::exception& e) {
                authWarn(QStringLiteral("Navigate after login (non-fatal): ") + QString::fromUtf8(e.what()));
            }
        }
        const QString displayName = nonBlank(data.username).value_or(completion.userName);
        co_await hydrateSessionAfterLogin(data.accessToken, displayName, logoFound.value_or(QString()),
                                          completion.password, data.role, serverText, completion.userName, generation,
                                          emit);
    } catch (...) {
        failed = std::current_exception();
    }
    if (!failed || !attemptCurrent(generation, emit))
        co_return std::nullopt; // done, or ended by a sign-out, which clears what was stored
    authWarn(QStringLiteral("Complete login session error: ") + errorTextOf(failed));
    if (stored)
        co_await rollBackSession();
    std::optional<QString> message = loginSessionSetupFailureMessage(failed);
    co_return message;
}

QCoro::Task<> AuthBloc::rollBackSession() {
    co_await teardownAuthenticatedStreams();
    co_await clearLocalAuthSession();
}

QCoro::Task<> AuthBloc::hydrateSessionAfterLogin(QString accessToken, QString displayName, QString logo,
                                                 QString password, QString role, QString serverId, QString userName,
                                                 quint64 generation, Emit emit) {
    if (m_deps.triggerSettings && UserRoles::isAdminOrSuperAdminSessionRole(role)) {
        co_await m_deps.triggerSettings->loadForSessionRole(role);
        if (!attemptCurrent(generation, emit))
            co_return;
    }
    QList<ManagedAccount> accounts =
        co_await persistManagedAccount(accessToken, displayName, password, role, serverId, logo, userName);
    if (!attemptCurrent(generation, emit))
        co_return;
    if (!logo.isEmpty()) {
        co_await updateManagedAccountsLogo(logo, serverId);
        if (!attemptCurrent(generation, emit))
            co_return;
    }
    AuthStateChange change;
    change.managedAccounts = accounts;
    change.triggerSettingsRevision = triggerSettingsRevision();
    apply(emit, change);
}

// ---- saved accounts -------------------------------------------------------------------------

QCoro::Task<QList<ManagedAccount>> AuthBloc::loadManagedAccounts() {
    QList<ManagedAccount> out;
    if (!m_deps.database)
        co_return out;
    const Result<QList<QVariantMap>> rows = co_await m_deps.database->getAllUsers();
    if (rows.isFailure()) {
        authWarn(QStringLiteral("Load managed accounts: ") + rows.failure().message());
        co_return out;
    }
    for (const QVariantMap& row : rows.value()) {
        try {
            out.append(ManagedAccount::fromJson(QJsonObject::fromVariantMap(row)).withoutSecrets());
        } catch (const std::exception& e) {
            authWarn(QStringLiteral("Saved account skipped: ") + QString::fromUtf8(e.what()));
        }
    }
    co_return out;
}

QCoro::Task<QList<ManagedAccount>> AuthBloc::persistManagedAccount(QString accessToken, QString displayName,
                                                                   QString password, QString role, QString serverId,
                                                                   QString logo, QString userName) {
    if (!m_deps.database) {
        QList<ManagedAccount> none;
        co_return none;
    }
    QString chosenLogo = logo.trimmed();
    if (chosenLogo.isEmpty()) {
        const QList<ManagedAccount> existing = co_await loadManagedAccounts();
        for (const ManagedAccount& account : existing) {
            if (account.userName.trimmed().toUpper() == userName.trimmed().toUpper() &&
                account.serverId.trimmed() == serverId.trimmed()) {
                chosenLogo = account.serverLogo.value_or(QString()).trimmed();
                break;
            }
        }
    }
    QVariantMap row;
    row.insert(QStringLiteral("userName"), userName);
    row.insert(QStringLiteral("userPass"), password);
    row.insert(QStringLiteral("serverId"), serverId);
    if (auto v = nonBlank(displayName))
        row.insert(QStringLiteral("displayName"), *v);
    if (auto v = nonBlank(role))
        row.insert(QStringLiteral("role"), *v);
    if (auto v = nonBlank(accessToken))
        row.insert(QStringLiteral("accessToken"), *v);
    if (!chosenLogo.isEmpty())
        row.insert(QStringLiteral("serverLogo"), chosenLogo);
    const Result<qint64> inserted = co_await m_deps.database->insertUser(row);
    if (inserted.isFailure())
        authWarn(QStringLiteral("Save managed account on login: ") + inserted.failure().message());
    else if (!chosenLogo.isEmpty() && m_deps.hooks.prefetchLogo)
        m_deps.hooks.prefetchLogo(chosenLogo);
    QList<ManagedAccount> accounts = co_await loadManagedAccounts();
    co_return accounts;
}

QCoro::Task<> AuthBloc::updateManagedAccountsLogo(QString logo, QString serverId) {
    const QString l = logo.trimmed();
    const QString s = serverId.trimmed();
    if (l.isEmpty() || s.isEmpty() || !m_deps.database)
        co_return;
    QVariantMap values;
    values.insert(QStringLiteral("serverLogo"), l);
    const Result<int> updated =
        co_await m_deps.database->updateRecords(values, DatabaseHelper::AccountFilter::serverId, variantList(s));
    if (updated.isFailure())
        authWarn(QStringLiteral("Update managed account logos: ") + updated.failure().message());
    else if (m_deps.hooks.prefetchLogo)
        m_deps.hooks.prefetchLogo(l);
}

QCoro::Task<QList<ManagedAccount>> AuthBloc::backfillManagedAccountLogos(QList<ManagedAccount> accounts) {
    const AuthState current = state();
    const QString sessionServer =
        current.sessionServerId.value_or(storedText(Keys::serverId).value_or(QString())).trimmed();
    const QString sessionLogo =
        current.sessionServerLogo.value_or(storedText(Keys::serverLogo).value_or(QString())).trimmed();
    QHash<QString, QString> logos;
    if (current.serverData) {
        for (const ServerData& server : *current.serverData) {
            if (!server.logo.trimmed().isEmpty())
                logos.insert(QString::number(server.id), server.logo.trimmed());
        }
    }
    bool changed = false;
    for (const ManagedAccount& account : accounts) {
        if (!account.serverLogo.value_or(QString()).trimmed().isEmpty())
            continue;
        const auto logo = resolveManagedAccountLogo(account.serverId, logos, sessionServer, sessionLogo, {});
        if (!logo || !m_deps.database)
            continue;
        changed = true;
        QVariantMap values;
        values.insert(QStringLiteral("serverLogo"), *logo);
        const Result<int> updated = co_await m_deps.database->updateRecords(
            values, DatabaseHelper::AccountFilter::userNameAndServerId,
            variantList(account.userName.trimmed(), account.serverId));
        if (updated.isFailure())
            authWarn(QStringLiteral("Backfill managed account logo: ") + updated.failure().message());
        else if (m_deps.hooks.prefetchLogo)
            m_deps.hooks.prefetchLogo(*logo);
    }
    if (!changed)
        co_return accounts;
    QList<ManagedAccount> reread = co_await loadManagedAccounts();
    co_return reread;
}

QCoro::Task<> AuthBloc::fetchManageAccount(Emit emit) {
    QList<ManagedAccount> accounts = co_await loadManagedAccounts();
    if (!emit.isActive())
        co_return;
    QList<ManagedAccount> filled = co_await backfillManagedAccountLogos(accounts);
    if (!emit.isActive())
        co_return;
    AuthStateChange change;
    change.managedAccounts = filled;
    apply(emit, change);
}

std::optional<ManagedAccount> AuthBloc::sessionAccountRow(const QList<QVariantMap>& rows) const {
    const AuthState current = state();
    const QString user =
        current.userData ? current.userData->userName().value_or(QString()).trimmed().toUpper() : QString();
    const QString server = current.sessionServerId.value_or(QString()).trimmed();
    if (user.isEmpty() || server.isEmpty())
        return std::nullopt;
    for (const QVariantMap& row : rows) {
        ManagedAccount account = ManagedAccount::fromJson(QJsonObject::fromVariantMap(row));
        if (account.userName.trimmed().toUpper() == user && account.serverId.trimmed() == server)
            return account;
    }
    return std::nullopt;
}

// Saves the signed-in account among the saved accounts again (the save at sign-in may have
// failed), with the session's current token. A row that exists keeps its saved password.
QCoro::Task<> AuthBloc::addManageAccount(Emit emit) {
    const AuthStatus before = state().status;
    apply(emit, statusChange(AuthStatus::loading));
    std::optional<QString> error;
    try {
        const AuthState current = state();
        const QString userName =
            current.userData ? current.userData->userName().value_or(QString()).trimmed() : QString();
        const QString serverId = current.sessionServerId.value_or(QString()).trimmed();
        if (userName.isEmpty() || serverId.isEmpty() || !m_deps.database)
            throw AppException(QStringLiteral("No signed-in account."));
        const Result<QList<QVariantMap>> rows = co_await m_deps.database->getAllUsers();
        if (!emit.isActive())
            co_return;
        if (rows.isFailure())
            throw AppException(rows.failure().message());
        const std::optional<ManagedAccount> existing = sessionAccountRow(rows.value());
        const QString password = existing ? existing->userPass : QString();
        const QString displayName = current.userData->name().value_or(userName);
        const QString role = storedText(Keys::userRole).value_or(QString());
        const QString token = storedText(Keys::authToken).value_or(QString());
        const QString logo = current.sessionServerLogo.value_or(QString());
        QList<ManagedAccount> accounts =
            co_await persistManagedAccount(token, displayName, password, role, serverId, logo, userName);
        if (!emit.isActive())
            co_return;
        AuthStateChange change = statusChange(before);
        change.managedAccounts = accounts;
        change.clearErrorMessage = true;
        apply(emit, change);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!error || !emit.isActive())
        co_return;
    authWarn(QStringLiteral("Add account error: ") + *error);
    apply(emit, failureChange(QStringLiteral("Failed to add account: ") + *error));
}

// Forgets the signed-in account from the saved accounts (its saved secrets go with the row);
// the session itself goes on. Signing an account out at the server is LogoutManageAccount.
QCoro::Task<> AuthBloc::deleteManageAccount(Emit emit) {
    const AuthStatus before = state().status;
    apply(emit, statusChange(AuthStatus::loading));
    std::optional<QString> error;
    try {
        if (!m_deps.database)
            throw AppException(QStringLiteral("Account not found."));
        const Result<QList<QVariantMap>> rows = co_await m_deps.database->getAllUsers();
        if (!emit.isActive())
            co_return;
        if (rows.isFailure())
            throw AppException(rows.failure().message());
        if (rows.value().size() <= 1) {
            apply(emit, failureChange(QStringLiteral("Cannot delete the only account. Add another account first.")));
            co_return;
        }
        const std::optional<ManagedAccount> target = sessionAccountRow(rows.value());
        bool idOk = false;
        const qint64 rowId = target ? target->id.value_or(QString()).toLongLong(&idOk) : 0;
        if (!idOk)
            throw AppException(QStringLiteral("Account not found."));
        const Result<Unit> deleted = co_await m_deps.database->deleteUser(rowId);
        if (!emit.isActive())
            co_return;
        if (deleted.isFailure())
            throw AppException(deleted.failure().message());
        QList<ManagedAccount> accounts = co_await loadManagedAccounts();
        if (!emit.isActive())
            co_return;
        AuthStateChange change = statusChange(before);
        change.managedAccounts = accounts;
        change.clearErrorMessage = true;
        apply(emit, change);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!error || !emit.isActive())
        co_return;
    authWarn(QStringLiteral("Delete account error: ") + *error);
    apply(emit, failureChange(QStringLiteral("Failed to delete account: ") + *error));
}

QCoro::Task<std::optional<QString>> AuthBloc::signOutOtherAccount(ManagedAccount account) {
    const QString token = account.accessToken.value_or(QString()).trimmed();
    if (!token.isEmpty()) {
        const Result<Unit> done = co_await m_deps.service.logoutWithAccessToken(token);
        if (done.isFailure())
            authWarn(QStringLiteral("Logout API error for managed account (continuing): ") + done.failure().message());
        co_return std::nullopt;
    }
    bool serverOk = false;
    const qint64 serverId = account.serverId.trimmed().toLongLong(&serverOk);
    const QString userName = account.userName.trimmed();
    if (userName.isEmpty() || account.userPass.isEmpty() || !serverOk) {
        std::optional<QString> missing = QStringLiteral("Missing saved account credentials for server logout.");
        co_return missing;
    }
    // A throw-away sign-in: its token signs the account out and is then forgotten; the
    // session's own tokens are never replaced.
    ApiParser<QJsonValue> result = co_await m_deps.service.login(account.userPass, serverId, userName);
    if (result.statusType != ApiResponseType::success || !result.data) {
        std::optional<QString> message = messageToShow(result).value_or(kSomethingWentWrong);
        co_return message;
    }
    const QJsonObject reply = result.data->isObject() ? result.data->toObject() : QJsonObject{};
    if (LoginMfaChallenge::fromLoginResponse(reply)) {
        std::optional<QString> message = kMfaRequiredForSwitch;
        co_return message;
    }
    QString ownToken;
    try {
        ownToken = LoginResponse::fromJson(reply).data.accessToken;
    } catch (const std::exception& e) {
        authWarn(QStringLiteral("Login for server logout error: ") + QString::fromUtf8(e.what()));
        std::optional<QString> message = kSomethingWentWrong;
        co_return message;
    }
    const Result<Unit> done = co_await m_deps.service.logoutWithAccessToken(ownToken);
    if (done.isFailure())
        authWarn(QStringLiteral("Logout API error for managed account (continuing): ") + done.failure().message());
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AuthBloc::establishLoggedInSession(QString password, qint64 serverId,
                                                                      QString userName, quint64 generation,
                                                                      Emit emit) {
    ApiParser<QJsonValue> result = co_await m_deps.service.login(password, serverId, userName);
    if (!attemptCurrent(generation, emit))
        co_return std::nullopt;
    if (result.statusType != ApiResponseType::success || !result.data) {
        std::optional<QString> message = messageToShow(result).value_or(kSomethingWentWrong);
        co_return message;
    }
    const QJsonObject reply = result.data->isObject() ? result.data->toObject() : QJsonObject{};
    if (LoginMfaChallenge::fromLoginResponse(reply)) {
        std::optional<QString> message = kMfaRequiredForSwitch;
        co_return message;
    }
    std::optional<LoginResponse> parsed;
    std::exception_ptr parseError;
    try {
        parsed = LoginResponse::fromJson(reply);
    } catch (const std::exception& e) {
        authWarn(QStringLiteral("Establish session error: ") + QString::fromUtf8(e.what()));
        parseError = std::current_exception();
    }
    if (parseError) {
        std::optional<QString> message = loginSessionSetupFailureMessage(parseError);
        co_return message;
    }
    Completion completion;
    completion.data = parsed->data;
    completion.navigate = false;
    completion.password = password;
    completion.serverId = serverId;
    completion.userName = userName;
    std::optional<QString> error = co_await completeLoginSession(completion, generation, emit);
    co_return error;
}

QCoro::Task<> AuthBloc::logoutManageAccount(LogoutManageAccount event, Emit emit) {
    const quint64 generation = m_sessionGeneration;
    AuthStateChange start = statusChange(AuthStatus::loading);
    start.clearErrorMessage = true;
    apply(emit, start);
    std::optional<QString> error;
    try {
        if (!m_deps.database)
            throw AppException(QStringLiteral("Account not found."));
        const Result<QList<QVariantMap>> rowsRead = co_await m_deps.database->getAllUsers();
        if (!attemptCurrent(generation, emit))
            co_return;
        if (rowsRead.isFailure())
            throw AppException(rowsRead.failure().message());
        QList<ManagedAccount> rows;
        for (const QVariantMap& row : rowsRead.value())
            rows.append(ManagedAccount::fromJson(QJsonObject::fromVariantMap(row)));
        if (rows.size() <= 1) {
            apply(emit,
                  failureChange(QStringLiteral("Cannot log out the only saved account. Add another account first.")));
            co_return;
        }
        const AuthState current = state();
        const QString sessionUser = current.userData ? current.userData->userName().value_or(QString()).trimmed()
                                                     : QString();
        const QString sessionServer = current.sessionServerId.value_or(QString()).trimmed();
        std::optional<ManagedAccount> target;
        std::optional<ManagedAccount> currentRow;
        for (const ManagedAccount& row : rows) {
            if (row.id.value_or(QString()) == event.accountId && !target)
                target = row;
            if (!sessionUser.isEmpty() && !currentRow && row.userName.trimmed().toUpper() == sessionUser.toUpper() &&
                row.serverId.trimmed() == sessionServer)
                currentRow = row;
        }
        if (!target) {
            apply(emit, failureChange(QStringLiteral("Account not found.")));
            co_return;
        }
        const bool isCurrent = currentRow && currentRow->id == target->id;

        if (isCurrent) {
            const Result<Unit> done = co_await m_deps.service.logout();
            if (!attemptCurrent(generation, emit))
                co_return;
            if (done.isFailure())
                authWarn(QStringLiteral("Logout API error (continuing local clear): ") + done.failure().message());
        } else {
            const std::optional<QString> failed = co_await signOutOtherAccount(*target);
            if (!attemptCurrent(generation, emit))
                co_return;
            if (failed)
                throw AppException(*failed);
        }
        bool idOk = false;
        const qint64 rowId = event.accountId.toLongLong(&idOk);
        if (idOk) {
            const Result<Unit> deleted = co_await m_deps.database->deleteUser(rowId);
            if (!attemptCurrent(generation, emit))
                co_return;
            if (deleted.isFailure())
                throw AppException(deleted.failure().message());
        }

        if (isCurrent) {
            m_deps.tokenRefresh.cancelScheduledRefresh();
            co_await clearLocalAuthSession();
            if (!attemptCurrent(generation, emit))
                co_return;
            QList<ManagedAccount> left = co_await loadManagedAccounts();
            if (!attemptCurrent(generation, emit))
                co_return;
            if (left.isEmpty()) {
                AuthStateChange change = signedOutChange();
                change.managedAccounts = left;
                apply(emit, change);
                navigateToLogin();
                co_return;
            }
            bool serverOk = false;
            const qint64 nextServer = left.first().serverId.trimmed().toLongLong(&serverOk);
            if (!serverOk) {
                AuthStateChange change = failureChange(QStringLiteral("Failed to switch to another account."));
                change.managedAccounts = left;
                apply(emit, change);
                co_return;
            }
            // The password is read again with its row: the state holds none.
            QString nextPassword;
            const Result<QList<QVariantMap>> again = co_await m_deps.database->getAllUsers();
            if (!attemptCurrent(generation, emit))
                co_return;
            if (again.isOk() && !again.value().isEmpty())
                nextPassword = again.value().first().value(QStringLiteral("userPass")).toString();
            const std::optional<QString> switchError =
                co_await establishLoggedInSession(nextPassword, nextServer, left.first().userName.trimmed(),
                                                 generation, emit);
            if (!attemptCurrent(generation, emit))
                co_return;
            if (switchError) {
                AuthStateChange change = signedOutChange();
                change.clearErrorMessage = false;
                change.errorMessage = switchError;
                change.managedAccounts = left;
                apply(emit, change);
                navigateToLogin();
                co_return;
            }
            // The live connections carry the token they were opened with: reopen them.
            if (m_deps.sockets) {
                co_await m_deps.sockets->onLogout();
                if (!attemptCurrent(generation, emit))
                    co_return;
                co_await m_deps.sockets->onLogin();
            }
            co_return;
        }

        QList<ManagedAccount> left = co_await loadManagedAccounts();
        if (!attemptCurrent(generation, emit))
            co_return;
        AuthStateChange change = statusChange(AuthStatus::loggedIn);
        change.managedAccounts = left;
        change.clearErrorMessage = true;
        apply(emit, change);
        co_return;
    } catch (const AppException& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("Failed to log out account.");
    }
    if (!attemptCurrent(generation, emit))
        co_return;
    authWarn(QStringLiteral("Logout managed account error: ") + *error);
    QString shown = *error;
    if (shown.startsWith(QLatin1String("Exception: ")))
        shown = shown.mid(11);
    AuthStateChange change = statusChange(AuthStatus::loggedIn);
    change.errorMessage = shown;
    apply(emit, change);
}

// ---- sign-out -------------------------------------------------------------------------------

QCoro::Task<> AuthBloc::teardownAuthenticatedStreams() {
    m_deps.tokenRefresh.cancelScheduledRefresh();
    call(m_deps.hooks.stopAccountStreams);
    co_await socketsDown(m_deps.sockets);
}

QCoro::Task<> AuthBloc::logout(Emit emit) {
    // A sign-out ends every attempt in flight, a sign-in waiting for an earlier sign-out too.
    const bool droppedSignIn = m_deferredSignIn.has_value();
    m_deferredSignIn.reset();
    if (m_logoutRunning || (state().status == AuthStatus::unauthenticated && !storedFlag(Keys::isLoggedIn))) {
        if (droppedSignIn)
            apply(emit, statusChange(AuthStatus::unauthenticated)); // no longer busy
        navigateToLogin();
        co_return;
    }
    QPointer<AuthBloc> self(this);
    m_logoutRunning = true;
    const quint64 generation = ++m_sessionGeneration;
    clearPending();
    m_deps.authHandler.beginSessionEnd();
    call(m_deps.hooks.forgetChartSessionStamp);
    if (!m_deps.isChartWindowEngine)
        call(m_deps.hooks.closeChartWindows);
    bool failed = false;
    QString failure;
    try {
        if (m_deps.storage) {
            co_await m_deps.storage->save(Keys::isLoggedIn, QCborValue(false));
            if (!self)
                co_return;
        }
        call(m_deps.hooks.clearExchangeFilter);
        call(m_deps.hooks.resetUserFilter);
        call(m_deps.hooks.forgetPasswordChangeMarker);
        AuthStateChange out = signedOutChange();
        out.clearMfaPending = true;
        out.signOutInProgress = true;
        apply(emit, out);
        call(m_deps.hooks.dismissToast);
        navigateToLogin();

        // Streams and the server sign-out together; the stored tokens are still in place.
        QCoro::Task<bool> streams = awaitWithin(teardownAuthenticatedStreams(), m_deps.streamTeardownLimit);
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
        if (!self)
            co_return;
        // This sign-out's session only: nothing may have opened one since, but what is stored
        // is the judge (the sign-out wrote false under the logged-in flag).
        if (generation == m_sessionGeneration && !storedFlag(Keys::isLoggedIn)) {
            co_await clearLocalAuthSession();
            if (!self)
                co_return;
            navigateToLogin();
        }
        QList<ManagedAccount> accounts = co_await loadManagedAccounts();
        if (emit.isActive()) {
            AuthStateChange change;
            change.managedAccounts = accounts;
            change.clearErrorMessage = true;
            apply(emit, change);
        }
    } catch (const std::exception& e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
    }
    if (failed && self) {
        authWarn(QStringLiteral("Logout error: ") + failure);
        if (generation == m_sessionGeneration && !storedFlag(Keys::isLoggedIn))
            co_await clearLocalAuthSession();
        if (emit.isActive()) {
            AuthStateChange change = statusChange(AuthStatus::unauthenticated);
            change.clearUserData = true;
            apply(emit, change);
            navigateToLogin();
        }
    }
    if (!self)
        co_return; // destroyed while waiting: nothing of this holder may be touched
    finishSignOut(emit);
}

void AuthBloc::finishSignOut(const Emit& emit) {
    m_deps.authHandler.finishSessionEnd();
    m_logoutRunning = false;
    AuthStateChange ended;
    ended.signOutInProgress = false;
    apply(emit, ended);
    if (!m_deferredSignIn)
        return;
    const DeferredSignIn next = *m_deferredSignIn;
    m_deferredSignIn.reset();
    std::visit([this](const auto& event) { add(event); }, next);
}

// ---- server search --------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> AuthBloc::persistMatchedServerLogo(QList<ServerData> servers, QString serverId) {
    const QString id = serverId.trimmed();
    if (!id.isEmpty()) {
        for (const ServerData& server : servers) {
            if (QString::number(server.id) != id)
                continue;
            if (m_deps.storage) {
                if (auto name = nonBlank(server.serverName))
                    co_await m_deps.storage->save(Keys::serverName, QCborValue(*name));
            }
            if (auto logo = nonBlank(server.logo)) {
                if (m_deps.storage)
                    co_await m_deps.storage->save(Keys::serverLogo, QCborValue(*logo));
                if (m_deps.hooks.prefetchLogo)
                    m_deps.hooks.prefetchLogo(*logo);
                co_await updateManagedAccountsLogo(*logo, id);
                co_return logo;
            }
            break;
        }
    }
    std::optional<QString> stored = storedText(Keys::serverLogo);
    co_return stored;
}

QCoro::Task<> AuthBloc::searchServer(SearchServer event, Emit emit) {
    // Restartable: a newer search makes this emitter inactive, so only the latest reply fills
    // the list; a change of environment voids the search through its generation.
    const quint64 generation = m_searchGeneration;
    if (m_deps.serverSearchDebounce.count() > 0) {
        co_await QCoro::sleepFor(m_deps.serverSearchDebounce);
        if (!emit.isActive() || generation != m_searchGeneration)
            co_return;
    }
    ApiParser<QJsonValue> result = co_await m_deps.service.getServerList(event.withAuthToken, event.query);
    if (!emit.isActive() || generation != m_searchGeneration)
        co_return;
    AuthStateChange failed;
    failed.serverSearchFailed = true;
    if (result.statusType != ApiResponseType::success) {
        authWarn(QStringLiteral("Error fetching servers: ") +
                 messageToShow(result).value_or(QStringLiteral("no list in the reply")));
        apply(emit, failed);
        co_return;
    }
    QList<ServerData> records;
    bool unreadable = false;
    try {
        records = ServerResponse::fromApi(result.data.value_or(QJsonValue())).data.records;
    } catch (const std::exception& e) {
        authWarn(QStringLiteral("Error fetching servers: ") + QString::fromUtf8(e.what()));
        unreadable = true;
    }
    if (unreadable) {
        apply(emit, failed);
        co_return;
    }
    const QString serverId = state().sessionServerId.value_or(storedText(Keys::serverId).value_or(QString()));
    const std::optional<QString> logo = co_await persistMatchedServerLogo(records, serverId);
    if (!emit.isActive() || generation != m_searchGeneration)
        co_return;
    AuthStateChange change;
    change.serverData = std::make_shared<const QList<ServerData>>(records);
    change.sessionServerLogo = logo;
    change.serverSearchFailed = false;
    apply(emit, change);
}

} // namespace brakenvale
