#include "core/network/token_refresh_service.h"

#include "core/network/api.h"
#include "core/network/auth_handler.h"
#include "core/network/request_headers.h"

#include <QCoroSignal>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <utility>

Q_LOGGING_CATEGORY(lcTokenRefresh, "token-refresh")

namespace brakenvale {

namespace {

// Outside the coroutines: the logging macros name the function, which GCC 12 cannot do there.
void logRefreshWarning(const QString& text) {
    qCWarning(lcTokenRefresh).noquote() << text;
}

// A refresh the schedule begins and nobody awaits: its failure is only logged, as `failure`.
QCoro::Task<> runScheduledRefresh(QPointer<TokenRefreshService> self, QString failure) {
    if (!self)
        co_return;
    const bool ok = co_await self->refreshAccessToken();
    if (!ok)
        logRefreshWarning(failure);
}

} // namespace

TokenRefreshService::TokenRefreshService(NetworkConfig config, const Api& api, SessionValueStore& store,
                                         AuthHandler& authHandler, LiveConnectionsReconnector* reconnector,
                                         bool isChartWindowEngine, Clock clock, QObject* parent)
    : QObject(parent), m_transport(m_network, std::move(config)), m_api(api), m_store(store),
      m_authHandler(authHandler), m_reconnector(reconnector), m_isChartWindowEngine(isChartWindowEngine),
      m_clock(std::move(clock)) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_scheduledDue.reset();
        runScheduledRefresh(this, QStringLiteral("Scheduled token refresh failed."));
    });
}

QDateTime TokenRefreshService::now() const {
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

QDateTime TokenRefreshService::serverNow() const {
    return now().addMSecs(m_serverOffsetMs.value_or(0));
}

void TokenRefreshService::learnServerTime(const QDateTime& serverTime) {
    if (serverTime.isValid())
        m_serverOffsetMs = now().msecsTo(serverTime);
}

bool TokenRefreshService::refreshedWithinMinInterval() const {
    return m_lastRefreshAt && now() < m_lastRefreshAt->addSecs(kMinRefreshInterval.count());
}

std::optional<QDateTime> TokenRefreshService::parseHttpDate(const QString& text) {
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // HTTP dates name their zone "GMT"; the RFC 2822 reader wants a numeric offset.
    if (trimmed.endsWith(QLatin1String(" GMT")) || trimmed.endsWith(QLatin1String(" UTC")))
        trimmed = trimmed.chopped(4) + QStringLiteral(" +0000");
    const QDateTime parsed = QDateTime::fromString(trimmed, Qt::RFC2822Date);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toUTC();
}

bool TokenRefreshService::refreshAllowed() const {
    return !m_isChartWindowEngine && !m_authHandler.sessionEndRunning();
}

bool TokenRefreshService::isLoggedIn() const {
    return sessionFlagIsTrue(m_store.read(SessionKeys::isLoggedIn));
}

bool TokenRefreshService::accessTokenMissingOrInvalid(const std::optional<QString>& token) {
    return !token || token->trimmed().isEmpty() || *token == QLatin1String("null");
}

std::optional<QDateTime> TokenRefreshService::parseDateTime(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(trimmed, Qt::RFC2822Date);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toUTC();
}

bool TokenRefreshService::isStoredRefreshTokenExpired() const {
    const auto expiry = parseDateTime(m_store.read(SessionKeys::refreshTokenExpiresAt).value_or(QString()));
    return expiry && !(serverNow() < *expiry);
}

std::optional<QJsonObject> TokenRefreshService::tokenPayload(const QString& token) {
    return tokenClaims(token);
}

std::optional<QDateTime> TokenRefreshService::effectiveAccessExpiry() const {
    std::optional<QDateTime> stored = parseDateTime(m_store.read(SessionKeys::tokenExpiresAt).value_or(QString()));
    std::optional<QDateTime> claim;
    if (const auto payload = tokenClaims(m_store.read(SessionKeys::authToken).value_or(QString()))) {
        if (const std::optional<qint64> seconds = readTokenClaims(*payload).expiresAt)
            claim = QDateTime::fromSecsSinceEpoch(*seconds, Qt::UTC);
    }
    if (stored && claim)
        return std::min(*stored, *claim);
    return stored ? stored : claim;
}

QCoro::Task<bool> TokenRefreshService::refreshAccessToken() {
    if (!refreshAllowed() || !isLoggedIn())
        co_return false;
    QPointer<TokenRefreshService> self(this);
    if (isStoredRefreshTokenExpired()) {
        cancelScheduledRefresh();
        if (!m_authHandler.sessionEndRunning())
            co_await m_authHandler.handleUnauthorized();
        co_return false;
    }
    const QString refreshToken = m_store.read(SessionKeys::refreshToken).value_or(QString());
    if (refreshToken.isEmpty())
        co_return false;
    const std::optional<QDateTime> expiryBefore = effectiveAccessExpiry();
    const bool ok = co_await sharedRefresh(refreshToken);
    if (ok && self)
        afterSuccessfulRefresh(expiryBefore);
    co_return ok;
}

QCoro::Task<> TokenRefreshService::ensureFreshAccessToken() {
    if (!refreshAllowed() || !isLoggedIn())
        co_return;
    QPointer<TokenRefreshService> self(this);
    if (isStoredRefreshTokenExpired()) {
        cancelScheduledRefresh();
        if (!m_authHandler.sessionEndRunning())
            co_await m_authHandler.handleUnauthorized();
        co_return;
    }
    const QString refreshToken = m_store.read(SessionKeys::refreshToken).value_or(QString());
    if (refreshToken.isEmpty())
        co_return;
    const auto token = m_store.read(SessionKeys::authToken);
    const auto expiry = effectiveAccessExpiry();
    if (!accessTokenMissingOrInvalid(token) && expiry) {
        const QDateTime serverTime = serverNow();
        if (serverTime < expiry->addSecs(-kRefreshLead.count()))
            co_return;
        // Due but still valid, and just refreshed: the server hands out tokens that are due at
        // once. Requests go on with it rather than refreshing on every call.
        if (serverTime < *expiry && refreshedWithinMinInterval())
            co_return;
    }
    const bool ok = co_await sharedRefresh(refreshToken);
    if (ok && self)
        afterSuccessfulRefresh(expiry);
}

void TokenRefreshService::afterSuccessfulRefresh(std::optional<QDateTime> expiryBefore) {
    const std::optional<QDateTime> expiryAfter = effectiveAccessExpiry();
    if (expiryBefore && (!expiryAfter || !(*expiryBefore < *expiryAfter)))
        logRefreshWarning(QStringLiteral("Token refresh gave no later expiry; the next one waits at least ") +
                          QString::number(kMinRefreshInterval.count()) + QStringLiteral(" s."));
    // The interval floor of scheduleNextRefresh keeps a token that is no later, or already due,
    // from being refreshed again at once.
    scheduleNextRefresh();
    reconnectLiveConnections();
}

void TokenRefreshService::scheduleNextRefresh() {
    if (m_isChartWindowEngine)
        return;
    cancelScheduledRefresh();
    if (!isLoggedIn() || m_store.read(SessionKeys::refreshToken).value_or(QString()).isEmpty())
        return;
    const auto expiry = effectiveAccessExpiry();
    if (!expiry)
        return;
    // Due on the server's clock; never sooner than the interval after the last refresh.
    const QDateTime due = expiry->addSecs(-kRefreshLead.count());
    qint64 left = serverNow().msecsTo(due);
    if (m_lastRefreshAt)
        left = std::max(left, now().msecsTo(m_lastRefreshAt->addSecs(kMinRefreshInterval.count())));
    if (left <= 0) {
        runScheduledRefresh(this, QStringLiteral("Scheduled token refresh failed (expired access token)."));
        return;
    }
    m_scheduledDue = now().addMSecs(left);
    // A QTimer counts at most about 24 days; a later refresh is rescheduled when that fires.
    m_timer.start(int(std::min<qint64>(left, std::numeric_limits<int>::max())));
}

void TokenRefreshService::cancelScheduledRefresh() {
    m_timer.stop();
    m_scheduledDue.reset();
}

QCoro::Task<bool> TokenRefreshService::sharedRefresh(QString refreshToken) {
    if (m_inFlight) {
        const bool ok = co_await qCoro(this, &TokenRefreshService::refreshFinished);
        co_return ok;
    }
    m_inFlight = true;
    QPointer<TokenRefreshService> self(this);
    const bool ok = co_await sendRefresh(std::move(refreshToken));
    if (!self)
        co_return false;
    m_inFlight = false;
    m_lastRefreshAt = now();
    Q_EMIT refreshFinished(ok);
    co_return ok;
}

QCoro::Task<bool> TokenRefreshService::sendRefresh(QString refreshToken) {
    QPointer<TokenRefreshService> self(this);
    ApiTransport::Attempt attempt;
    attempt.method = QStringLiteral("POST");
    attempt.url = m_api.refresh();
    attempt.headers = HeaderType::buildJsonApiHeadersWithoutAuth();
    attempt.body = QJsonValue(QJsonObject{{QStringLiteral("refresh_token"), refreshToken}});
    attempt.transferTimeout = m_transport.config().transferTimeout;
    attempt.overallTimeout = m_transport.config().overallTimeout;
    const quint64 session = m_tokenSession;
    const TransportOutcome outcome = co_await m_transport.send(std::move(attempt));
    if (!self)
        co_return false;
    if (m_tokenSession != session) {
        // Asked for a session that has ended since (signed out, another signed in): nothing of
        // its answer is stored, and it ends nothing.
        logRefreshWarning(QStringLiteral("Token refresh answered for an ended session; dropped."));
        co_return false;
    }

    if (outcome.end == TransportEnd::transport || outcome.end == TransportEnd::overallTimeout ||
        outcome.end == TransportEnd::clientError) {
        logRefreshWarning(QStringLiteral("Token refresh request failed: ") + outcome.errorText);
        co_return false;
    }
    if (outcome.end == TransportEnd::format) {
        logRefreshWarning(QStringLiteral("Token refresh failed: invalid JSON body ") + outcome.errorText);
        co_return false;
    }
    const int status = outcome.response.status();
    if (status == 401 || status == 410) {
        cancelScheduledRefresh();
        if (!m_authHandler.sessionEndRunning()) {
            if (status == 401)
                co_await m_authHandler.handleUnauthorized();
            else
                co_await m_authHandler.handleSessionGone();
        }
        co_return false;
    }
    const QJsonValue& body = outcome.response.data;
    const bool hasBody = !(body.isUndefined() || body.isNull() || (body.isString() && body.toString().isEmpty()));
    if (status < 200 || status > 299 || !hasBody) {
        logRefreshWarning(QStringLiteral("Token refresh failed: HTTP ") + QString::number(status));
        co_return false;
    }
    if (body.isString()) {
        logRefreshWarning(QStringLiteral("Token refresh failed: invalid JSON body ") +
                          QStringLiteral("(not JSON text)"));
        co_return false;
    }
    if (!body.isObject())
        co_return false;
    const TokenRefreshReply reply = readTokenRefreshReply(body.toObject());
    // The reply's own time is the server's clock at this moment; it is used when the tokens
    // of this reply are stored.
    m_replyServerTime = parseHttpDate(outcome.response.headers.value(QStringLiteral("date")).value_or(QString()));

    if (reply.success) {
        QString error;
        if (const auto values = reply.data ? readFullTokenReply(*reply.data, &error) : std::nullopt) {
            co_await storeTokens(*values, true);
            co_return bool(self);
        }
        if (!reply.data)
            error = QStringLiteral("data is not an object");
        logRefreshWarning(QStringLiteral("Token refresh LoginResponse parse failed, trying partial payload: ") + error);
        const bool ok = co_await storePartialPayload(reply.data);
        co_return ok;
    }
    const bool ok = co_await storePartialPayload(reply.data);
    if (!ok)
        logRefreshWarning(QStringLiteral("Token refresh failed: ") +
                          (reply.message.isEmpty() ? QStringLiteral("success flag false") : reply.message));
    co_return ok;
}

QCoro::Task<bool> TokenRefreshService::storePartialPayload(std::optional<QJsonObject> data) {
    AuthTokenValues values;
    if (data)
        values = readPartialTokenReply(*data);
    if (values.accessToken.isEmpty()) {
        m_replyServerTime.reset(); // nothing is stored with it
        logRefreshWarning(data ? QStringLiteral("Token refresh failed: missing access_token")
                               : QStringLiteral("Token refresh failed: missing data object"));
        co_return false;
    }
    co_await storeTokens(std::move(values), true);
    co_return true;
}

QCoro::Task<> TokenRefreshService::persistAuthTokens(AuthTokenValues values) {
    co_await storeTokens(std::move(values), false);
}

QCoro::Task<> TokenRefreshService::storeTokens(AuthTokenValues values, bool fromRefresh) {
    QHash<QString, QString> out;
    out.insert(SessionKeys::authToken, values.accessToken);
    if (!values.refreshToken.isEmpty())
        out.insert(SessionKeys::refreshToken, values.refreshToken);
    if (!values.accessExpiresAt.isEmpty())
        out.insert(SessionKeys::tokenExpiresAt, values.accessExpiresAt);
    if (!values.refreshExpiresAt.isEmpty())
        out.insert(SessionKeys::refreshTokenExpiresAt, values.refreshExpiresAt);
    if (values.userId && *values.userId > 0)
        out.insert(SessionKeys::userId, QString::number(*values.userId));
    if (values.profileId && *values.profileId > 0)
        out.insert(SessionKeys::profileId, QString::number(*values.profileId));
    if (!values.userName.isEmpty())
        out.insert(SessionKeys::userName, values.userName);
    if (!values.role.isEmpty()) {
        out.insert(SessionKeys::roleName, values.role);
        out.insert(SessionKeys::userRole, values.role);
    }
    // The server's clock: the reply's Date when it had one, else the "iat" of a token that is
    // new (a token handed out again was issued earlier and says nothing of the present).
    const std::optional<QDateTime> replyTime = std::exchange(m_replyServerTime, std::nullopt);
    const bool newToken = m_store.read(SessionKeys::authToken) != std::optional<QString>(values.accessToken);
    if (newToken && !fromRefresh)
        ++m_tokenSession;
    if (replyTime)
        learnServerTime(*replyTime);
    if (const auto payload = tokenClaims(values.accessToken)) {
        const TokenClaimValues claims = readTokenClaims(*payload);
        if (!replyTime && newToken && claims.issuedAt)
            learnServerTime(QDateTime::fromSecsSinceEpoch(*claims.issuedAt, Qt::UTC));
        if (!claims.subject.isEmpty())
            out.insert(SessionKeys::userId, claims.subject);
        if (!claims.profileId.isEmpty())
            out.insert(SessionKeys::profileId, claims.profileId);
        if (!claims.role.isEmpty()) {
            out.insert(SessionKeys::roleName, claims.role);
            out.insert(SessionKeys::userRole, claims.role);
        }
    }
    co_await m_store.write(std::move(out));
}

void TokenRefreshService::reconnectLiveConnections() {
    if (!m_reconnector)
        return;
    [](LiveConnectionsReconnector* reconnector) -> QCoro::Task<> {
        try {
            co_await reconnector->reconnectAllLiveConnections();
        } catch (const std::exception& error) {
            logRefreshWarning(QStringLiteral("Live socket reconnect after token refresh failed: ") +
                              QString::fromUtf8(error.what()));
        }
    }(m_reconnector);
}

} // namespace brakenvale
