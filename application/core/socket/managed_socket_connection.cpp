/*
 * Drives one service through connecting, silence detection, delayed retry and closing, publishing
 * a status along the way. An open leads to onConnectedSteps(), which flushes the outbox,
 * subscribes the tracked symbols and starts the watchdog; a tick that finds the transport down or
 * silent leads to the retry timer, and that timer calls connect() again. connect() and
 * reconnectNow() share m_inFlight, the serial of the attempt that owns the outcome, and compare it
 * after their wait. While m_ended is set, neither timer path reconnects.
 */
#include "core/socket/managed_socket_connection.h"

#include "core/socket/socket_logging.h"
#include "core/ws_service/ws_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

#include <exception>

namespace brakenvale {

namespace {

void logConnectFailure(const QString& key, const QString& error) {
    qCWarning(lcSocket).noquote() << "[" + key + "] connect failed:" << error;
}

// The static local makes the registration run once, however many connections are built; queued
// delivery of statusChanged needs the type registered.
void registerStatusType() {
    static const int id = qRegisterMetaType<ConnectionStatus>();
    Q_UNUSED(id);
}

} // namespace

ManagedSocketConnection::ManagedSocketConnection(QString key, std::chrono::milliseconds staleLimit, WSService* service,
                                                 ManagedConnectionOptions options, QObject* parent)
    : QObject(parent), m_key(std::move(key)), m_service(service), m_staleLimit(staleLimit),
      m_options(std::move(options)) {
    registerStatusType();
    m_status.key = m_key;
}

// For an object, the word comes from the first of the three names that firstWordOf finds. Frames
// that are neither text nor object, such as ticks, are not control frames and reach
// messageReceived.
bool ManagedSocketConnection::isControlFrame(const WsFrame& frame) {
    if (frame.isText())
        return isPingOrPong(frame.text);
    return frame.isObject() && isPingOrPong(firstWordOf(frame.object, {"type", "action", "event"}));
}

// The stored status is replaced before the signal, so a slot that reads status() sees the new
// state. The signal goes out even when the state repeats, as with a new detail text.
void ManagedSocketConnection::publish(SocketConnectionState state, std::optional<QString> detail) {
    m_status = ConnectionStatus{m_key, state, QDateTime::currentDateTimeUtc(), std::move(detail)};
    Q_EMIT statusChanged(m_status);
}

QCoro::Task<> ManagedSocketConnection::connect() {
    if (m_ended)
        co_return;
    if (m_service->isConnected()) {
        publish(SocketConnectionState::connected);
        m_lastActivity = std::chrono::steady_clock::now();
        startWatchdog();
        co_return;
    }
    if (m_inFlight)
        co_return;
    // The serial tells a superseded attempt from the current one. If attempt 3 is suspended when
    // reconnectNow() takes 4, attempt 3 resumes, finds 4 in m_inFlight and returns without
    // touching the status or the new owner's mark.
    const quint64 attempt = ++m_attemptSerial;
    m_inFlight = attempt;
    // This object can be destroyed while the coroutine is suspended; the guard then reads null and
    // no member is touched after the wait.
    QPointer<ManagedSocketConnection> self(this);
    publish(m_attempts == 0 ? SocketConnectionState::connecting : SocketConnectionState::reconnecting,
            QStringLiteral("attempt %1").arg(m_attempts));
    try {
        registerWithService();
        // Dropping the earlier subscription first keeps a retry from delivering each frame twice.
        QObject::disconnect(m_messageSubscription);
        m_messageSubscription =
            QObject::connect(m_service, &WSService::frameReceived, this, &ManagedSocketConnection::onFrame);
        QCoro::Task<> connecting = m_service->connect();
        co_await connecting;
        // A disconnect or reconnectNow ended this attempt meanwhile and owns what follows.
        if (!self || m_inFlight != attempt)
            co_return;
        if (m_service->isConnected()) {
            // "open" already ran the steps through the listener; they run here only when it did not.
            if (m_status.state != SocketConnectionState::connected)
                onConnectedSteps();
        } else if (!m_ended) {
            publish(SocketConnectionState::offline, QStringLiteral("connect returned without open"));
            scheduleReconnect();
        }
    } catch (const std::exception& e) {
        if (!self || m_inFlight != attempt)
            co_return;
        logConnectFailure(m_key, QString::fromUtf8(e.what()));
        publish(SocketConnectionState::offline, QString::fromUtf8(e.what()));
        scheduleReconnect();
    }
    // Reached after an open and after a caught failure alike. A retry scheduled above fires later
    // from the event loop, so its connect() finds no attempt in flight.
    m_inFlight = 0;
}

void ManagedSocketConnection::registerWithService() {
    if (m_listenerRegistered)
        return;
    m_listenerRegistered = true;
    QPointer<ManagedSocketConnection> self(this);
    // The listener stays registered across reconnects, hence the once-only flag. It captures a
    // guarded pointer because, unlike the signal connection below, it has no context object to end
    // it with this one.
    m_service->addConnectedListener([self] {
        if (self)
            self->onConnectedSteps();
    });
    // The service reconnects a dropped transport by itself; the status says so at once rather
    // than at the watchdog's next tick, so the screens' connection notices follow the drop.
    QObject::connect(m_service, &WSService::reconnectScheduled, this, [this] {
        if (!m_ended && m_status.state == SocketConnectionState::connected && !m_service->isConnected())
            publish(SocketConnectionState::reconnecting, QStringLiteral("transport lost"));
    });
}

// Publishing connected first also tells the waiting connect() or reconnectNow() that these steps
// have run. Activity is stamped before the watchdog starts, so silence is measured from this open
// and not from the previous connection.
void ManagedSocketConnection::onConnectedSteps() {
    m_attempts = 0;
    cancelReconnect();
    publish(SocketConnectionState::connected);
    m_lastActivity = std::chrono::steady_clock::now();
    flushOutbox();
    resubscribe();
    startWatchdog();
}

void ManagedSocketConnection::onFrame(const WsFrame& frame) {
    // Counted before the filter, so pings and pongs also keep the connection from being found
    // stale although they are not passed on.
    ++m_framesSeen;
    if (!isControlFrame(frame))
        Q_EMIT messageReceived(frame);
}

void ManagedSocketConnection::lostTransport() {
    if (m_ended)
        return;
    stopWatchdog();
    publish(SocketConnectionState::reconnecting);
    scheduleReconnect();
}

void ManagedSocketConnection::scheduleReconnect() {
    // A pending timer is left as it is, so repeated failures neither stack retries nor raise the
    // back-off.
    if (m_ended || m_reconnectTimer)
        return;
    // Raised before the delay is computed: the first retry uses attempt 1, and the non-zero count
    // makes connect() publish reconnecting instead of connecting.
    ++m_attempts;
    const auto delay = backoffDelay(m_options.backoff, m_attempts, m_options.random);
    publish(SocketConnectionState::reconnecting, QStringLiteral("retry in %1ms").arg(delay.count()));
    m_reconnectTimer = new QTimer(this);
    m_reconnectTimer->setSingleShot(true);
    QObject::connect(m_reconnectTimer, &QTimer::timeout, this, [this] {
        // Deletion is deferred because the timer is still emitting. The pointer is cleared before
        // connect(), since a failure there could not schedule the next retry while it was set.
        m_reconnectTimer->deleteLater();
        m_reconnectTimer = nullptr;
        if (!m_ended)
            connect();
    });
    m_reconnectTimer->start(delay);
}

void ManagedSocketConnection::cancelReconnect() {
    if (!m_reconnectTimer)
        return;
    // Stopped at once because deletion comes later: a timeout in between would run the handler
    // with a null m_reconnectTimer.
    m_reconnectTimer->stop();
    m_reconnectTimer->deleteLater();
    m_reconnectTimer = nullptr;
}

void ManagedSocketConnection::startWatchdog() {
    stopWatchdog();
    if (m_paused)
        return;
    m_watchdog = new QTimer(this);
    QObject::connect(m_watchdog, &QTimer::timeout, this, &ManagedSocketConnection::watchdogTick);
    m_watchdog->start(m_options.watchdogInterval);
}

void ManagedSocketConnection::stopWatchdog() {
    if (!m_watchdog)
        return;
    m_watchdog->stop();
    m_watchdog->deleteLater();
    m_watchdog = nullptr;
}

void ManagedSocketConnection::watchdogTick() {
    if (m_paused || m_ended)
        return;
    if (!m_service->isConnected()) {
        lostTransport();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // Frames came since the last look: the stream was active within one watchdog interval, so it
    // is never found stale early, at most one interval late.
    if (m_framesSeen != m_framesStamped) {
        m_framesStamped = m_framesSeen;
        m_lastActivity = now;
    }
    // With ticks every 20 s and a 30 s limit, a last frame at 5 s is stamped at 20 s; the tick at
    // 40 s sees 20 s of silence, and the one at 60 s sees 40 s and reconnects.
    if (m_lastActivity && now - *m_lastActivity > m_staleLimit) {
        qCInfo(lcSocket).noquote() << "[" + m_key + "] no frames for"
                                   << std::chrono::duration_cast<std::chrono::seconds>(m_staleLimit).count()
                                   << "s — reconnect";
        forceReconnect();
    }
}

QCoro::Task<> ManagedSocketConnection::forceReconnect() {
    // Stopped before closing, so that no tick during the wait takes the deliberate close for a
    // lost transport.
    stopWatchdog();
    publish(SocketConnectionState::reconnecting, QStringLiteral("stale connection"));
    QPointer<ManagedSocketConnection> self(this);
    QCoro::Task<> closing = m_service->disconnect(true);
    co_await closing;
    if (!self)
        co_return;
    scheduleReconnect();
}

void ManagedSocketConnection::pauseHeartbeats() {
    m_paused = true;
    stopWatchdog();
}

void ManagedSocketConnection::resumeHeartbeats() {
    m_paused = false;
    if (m_service->isConnected()) {
        // Restamped so that time spent paused does not count as silence. When the service is down,
        // the watchdog starts with the next open instead.
        m_lastActivity = std::chrono::steady_clock::now();
        startWatchdog();
    }
}

void ManagedSocketConnection::subscribeSymbols(const QStringList& symbols) {
    QStringList fresh;
    for (const QString& entry : symbols) {
        const QString symbol = entry.trimmed();
        // Matching here is case-sensitive, after trimming: " A ", "A" and "" give one new symbol,
        // A.
        if (symbol.isEmpty() || m_trackedSet.contains(symbol))
            continue;
        m_trackedSet.insert(symbol);
        m_tracked.append(symbol);
        fresh.append(symbol);
    }
    for (const QJsonObject& message : symbolMessages(QStringLiteral("subscribe"), fresh))
        send(message);
}

void ManagedSocketConnection::unsubscribeSymbols(const QStringList& symbols) {
    QStringList removed;
    for (const QString& entry : symbols) {
        const QString symbol = entry.trimmed();
        if (symbol.isEmpty())
            continue;
        if (m_trackedSet.remove(symbol)) {
            m_tracked.removeOne(symbol);
            removed.append(symbol);
            continue;
        }
        // Without an exact match, the first tracked symbol equal but for case is removed, and the
        // message carries the tracked spelling: "eurusd" unsubscribes a tracked "EURUSD".
        for (qsizetype i = 0; i < m_tracked.size(); ++i) {
            if (m_tracked[i].compare(symbol, Qt::CaseInsensitive) == 0) {
                const QString tracked = m_tracked.takeAt(i);
                m_trackedSet.remove(tracked);
                removed.append(tracked);
                break;
            }
        }
    }
    for (const QJsonObject& message : symbolMessages(QStringLiteral("unsubscribe"), removed))
        send(message);
}

void ManagedSocketConnection::clearTrackedSubscriptions() {
    // The list keeps the order and the set answers look-ups; both must change together.
    m_tracked.clear();
    m_trackedSet.clear();
}

void ManagedSocketConnection::send(const QJsonObject& message) {
    if (m_service->isConnected()) {
        m_service->send(message);
        return;
    }
    // A full outbox gives up its oldest message to make room for the newest.
    if (m_outbox.size() >= kWsQueueLimit)
        m_outbox.removeFirst();
    m_outbox.append(compactJson(message));
}

void ManagedSocketConnection::resubscribe() {
    for (const QJsonObject& message : symbolMessages(QStringLiteral("subscribe"), m_tracked))
        m_service->send(message);
}

void ManagedSocketConnection::flushOutbox() {
    if (m_outbox.isEmpty() || !m_service->isConnected())
        return;
    // Emptied before sending, so the loop walks a list of its own and a message queued meanwhile
    // stays for a later flush.
    const QStringList outbox = std::exchange(m_outbox, {});
    for (const QString& text : outbox) {
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        if (!document.isObject())
            continue;
        const QJsonObject message = document.object();
        const QString action = message.value(QLatin1String("action")).toVariant().toString();
        // The resubscription makes the server's subscriptions equal to the tracked symbols.
        if (action == QLatin1String("subscribe") || action == QLatin1String("unsubscribe"))
            continue;
        m_service->send(message);
    }
}

QCoro::Task<> ManagedSocketConnection::disconnect() {
    // Set before the close, so that the service's reconnect signal, a tick or a timer during the
    // wait does not revive the connection.
    m_ended = true;
    m_inFlight = 0; // the attempt in flight is over
    cancelReconnect();
    stopWatchdog();
    clearTrackedSubscriptions();
    QPointer<ManagedSocketConnection> self(this);
    QCoro::Task<> closing = m_service->disconnect(false);
    co_await closing;
    if (!self)
        co_return;
    publish(SocketConnectionState::offline);
}

QCoro::Task<> ManagedSocketConnection::reconnectNow() {
    cancelReconnect();
    m_attempts = 0;
    m_ended = false;
    // Supersedes the attempt in flight; watchdog ticks and timers meet this one meanwhile.
    const quint64 attempt = ++m_attemptSerial;
    m_inFlight = attempt;
    QPointer<ManagedSocketConnection> self(this);
    if (!m_listenerRegistered) {
        registerWithService();
        QObject::disconnect(m_messageSubscription);
        m_messageSubscription =
            QObject::connect(m_service, &WSService::frameReceived, this, &ManagedSocketConnection::onFrame);
    }
    QCoro::Task<> reconnecting = m_service->reconnectWithFreshAuth();
    co_await reconnecting;
    if (!self || m_inFlight != attempt)
        co_return;
    m_inFlight = 0;
    if (m_service->isConnected() && m_status.state != SocketConnectionState::connected)
        onConnectedSteps();
}

} // namespace brakenvale
