#pragma once

#include "core/network/api_transport.h"
#include "core/network/network_config.h"
#include "core/network/session_value_store.h"
#include "core/network/token_refresh_reply_reader.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcTokenRefresh)

namespace brakenvale {

class Api;
class AuthHandler;

// Asked to reconnect every live connection after a successful refresh, so that they carry the
// new token. The live-connections area fills it in.
class LiveConnectionsReconnector {
public:
    virtual ~LiveConnectionsReconnector() = default;
    virtual QCoro::Task<> reconnectAllLiveConnections() = 0;
};

// Keeps the access token usable for the whole session: stores the tokens, schedules a refresh
// 120 s before the earlier of the stored and the token's own expiry, refreshes at once when a
// request finds the token missing or due, shares one refresh among every caller that needs one
// at the same moment, asks the live connections to reconnect after each successful refresh, and
// hands over to the session end when the refresh token has expired or the server refuses the
// refresh. One per engine; a chart-window engine never refreshes.
//
// The refresh request goes over its own client, not through the request layer, and carries no
// Authorization header, so that a refused refresh never triggers another refresh.
//
// Expiries are the server's times, so they are compared with the server's clock: the offset of
// the server's clock from this machine's is learnt from the refresh reply's Date header, or
// from the "iat" claim of each new token stored (a sign-in reply's included). A machine whose clock runs
// ahead of the server's would otherwise find every new token already due. However the clocks
// or the server's tokens look, no refresh is scheduled sooner than 30 s after the last one.
class TokenRefreshService : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    static constexpr std::chrono::seconds kRefreshLead{120};
    static constexpr std::chrono::seconds kMinRefreshInterval{30};

    TokenRefreshService(NetworkConfig config, const Api& api, SessionValueStore& store, AuthHandler& authHandler,
                        LiveConnectionsReconnector* reconnector, bool isChartWindowEngine, Clock clock = {},
                        QObject* parent = nullptr);

    // True when a new access token was stored.
    QCoro::Task<bool> refreshAccessToken();
    // Before a request is sent: refreshes when the token is missing, invalid or due; ends the
    // session when the refresh token has expired.
    QCoro::Task<> ensureFreshAccessToken();
    // (Re)starts the timer of the next refresh.
    void scheduleNextRefresh();
    void cancelScheduledRefresh();
    // Stores the tokens and session values in one write; the token's claims win where present.
    // A new access token stored here (a sign-in's) begins a new session of tokens.
    QCoro::Task<> persistAuthTokens(AuthTokenValues values);
    // The session the stored tokens belong to: it moves on with every new access token stored
    // by other than a refresh. A call or refresh begun under an earlier one is its ended
    // session's and acts on nothing of the present one.
    quint64 tokenSession() const { return m_tokenSession; }

    static bool accessTokenMissingOrInvalid(const std::optional<QString>& token);
    bool isStoredRefreshTokenExpired() const;
    // The earlier of the stored access expiry and the token's "exp" claim, in UTC.
    std::optional<QDateTime> effectiveAccessExpiry() const;
    // The payload of a JWT: three dot-separated parts, the middle one base64url JSON object.
    static std::optional<QJsonObject> tokenPayload(const QString& token);
    // A stored date-time text (no zone: local time) in UTC, or none.
    static std::optional<QDateTime> parseDateTime(const QString& text);

    // When the scheduled refresh is due on this machine's clock, while one is scheduled.
    std::optional<QDateTime> scheduledRefreshDue() const { return m_scheduledDue; }
    // The present moment on the server's clock (this machine's clock until an offset is known).
    QDateTime serverNow() const;
    // Server minus local clock, in milliseconds, once a token or reply has told it.
    std::optional<qint64> serverClockOffsetMs() const { return m_serverOffsetMs; }
    // An HTTP date ("Tue, 15 Dec 2026 10:04:54 GMT") in UTC, or none.
    static std::optional<QDateTime> parseHttpDate(const QString& text);
    bool refreshInFlight() const { return m_inFlight; }

Q_SIGNALS:
    void refreshFinished(bool ok);

private:
    bool refreshAllowed() const;
    bool isLoggedIn() const;
    QCoro::Task<bool> sharedRefresh(QString refreshToken);
    QCoro::Task<bool> sendRefresh(QString refreshToken);
    QCoro::Task<bool> storePartialPayload(std::optional<QJsonObject> data);
    QCoro::Task<> storeTokens(AuthTokenValues values, bool fromRefresh);
    void reconnectLiveConnections();
    void afterSuccessfulRefresh(std::optional<QDateTime> expiryBefore);
    void learnServerTime(const QDateTime& serverTime);
    bool refreshedWithinMinInterval() const;
    QDateTime now() const;

    HttpNetwork m_network;
    ApiTransport m_transport;
    const Api& m_api;
    SessionValueStore& m_store;
    AuthHandler& m_authHandler;
    LiveConnectionsReconnector* m_reconnector;
    bool m_isChartWindowEngine;
    Clock m_clock;
    QTimer m_timer;
    std::optional<QDateTime> m_scheduledDue;
    std::optional<qint64> m_serverOffsetMs;
    std::optional<QDateTime> m_replyServerTime; // the Date of the refresh reply being stored
    std::optional<QDateTime> m_lastRefreshAt;   // this machine's clock
    bool m_inFlight = false;
    quint64 m_tokenSession = 0;
};

} // namespace brakenvale
