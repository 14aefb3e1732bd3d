#pragma once

#include "core/socket/connection_status.h"
#include "core/ws_service/ws_frame.h"
#include "core/ws_service/ws_options.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class QTimer;

namespace brakenvale {

class WSService;

struct ManagedConnectionOptions {
    std::chrono::milliseconds watchdogInterval{20000};
    BackoffPolicy backoff{};
    RandomSource random = defaultRandomSource();
};

// Supervises one WSService for the socket manager: publishes its status, reconnects with its
// own back-off, reconnects a connection that went quiet for longer than its stale limit,
// remembers the subscribed price symbols to subscribe them again after every reconnect, and
// keeps an outbox of what was written while down. Lives on the UI thread as long as its manager.
class ManagedSocketConnection : public QObject {
    Q_OBJECT
public:
    ManagedSocketConnection(QString key, std::chrono::milliseconds staleLimit, WSService* service,
                            ManagedConnectionOptions options = ManagedConnectionOptions(), QObject* parent = nullptr);

    const QString& key() const { return m_key; }
    WSService* service() const { return m_service; }
    const ConnectionStatus& status() const { return m_status; }
    const QStringList& trackedSymbols() const { return m_tracked; }
    const QStringList& outbox() const { return m_outbox; }
    bool isEnded() const { return m_ended; }
    // A connect of this connection is under way (it has not yet seen its outcome).
    bool isConnecting() const { return m_inFlight != 0; }

    QCoro::Task<> connect();
    // Ends the connection: nothing reconnects until reconnectNow() or a new live session.
    QCoro::Task<> disconnect();
    // Reconnects at once with fresh headers.
    QCoro::Task<> reconnectNow();
    // Un-ends the connection without connecting (a new live session).
    void clearEnded() { m_ended = false; }

    void subscribeSymbols(const QStringList& symbols);
    void unsubscribeSymbols(const QStringList& symbols);
    void send(const QJsonObject& message);
    void clearTrackedSubscriptions();

    void pauseHeartbeats();
    void resumeHeartbeats();

    // The message stream mapped by `mapper`; frames it maps to none are dropped. Delivery stops
    // with `context`.
    template <class T>
    QMetaObject::Connection messages(QObject* context, std::function<std::optional<T>(const WsFrame&)> mapper,
                                     std::function<void(const T&)> sink) {
        return QObject::connect(this, &ManagedSocketConnection::messageReceived, context,
                                [mapper = std::move(mapper), sink = std::move(sink)](const WsFrame& frame) {
                                    if (std::optional<T> value = mapper(frame))
                                        sink(*value);
                                });
    }

    // A ping or pong: a map whose "type" (else "action", else "event") is "ping" or "pong", or
    // such a text; a list never is.
    static bool isControlFrame(const WsFrame& frame);

Q_SIGNALS:
    void statusChanged(const brakenvale::ConnectionStatus& status);
    void messageReceived(const brakenvale::WsFrame& frame);

private:
    void registerWithService();
    void publish(SocketConnectionState state, std::optional<QString> detail = std::nullopt);
    void onConnectedSteps();
    void onFrame(const WsFrame& frame);
    void lostTransport();
    void scheduleReconnect();
    void cancelReconnect();
    void startWatchdog();
    void stopWatchdog();
    void watchdogTick();
    QCoro::Task<> forceReconnect();
    void resubscribe();
    void flushOutbox();
    void sendNow(const QJsonObject& message);

    QString m_key;
    WSService* m_service;
    std::chrono::milliseconds m_staleLimit;
    ManagedConnectionOptions m_options;
    QStringList m_tracked; // insertion order
    QSet<QString> m_trackedSet;
    QStringList m_outbox;
    QMetaObject::Connection m_messageSubscription;
    QTimer* m_watchdog = nullptr;
    QTimer* m_reconnectTimer = nullptr;
    qint64 m_attempts = 0;
    bool m_paused = false;
    bool m_ended = false;
    quint64 m_attemptSerial = 0;
    quint64 m_inFlight = 0; // the attempt of connect or reconnectNow in flight (0: none)
    bool m_listenerRegistered = false;
    std::optional<std::chrono::steady_clock::time_point> m_lastActivity;
    // Frames count as activity without a clock read each (a busy price stream brings thousands a
    // second): the watchdog stamps the activity when it finds the count moved since its last look.
    quint64 m_framesSeen = 0;
    quint64 m_framesStamped = 0;
    ConnectionStatus m_status;
};

} // namespace brakenvale
