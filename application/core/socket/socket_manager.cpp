/*
 * Runs a fixed set of connections as one session. Starting and ending are coroutines that can
 * overlap: a serial number lets a newer call supersede a waiting start, and the shared m_ending
 * marks the end in progress and wakes the start behind it. Connects and reconnects pass only while
 * the session is active. Status and session changes lead to recompute(), which publishes the
 * aggregate.
 */
#include "core/socket/socket_manager.h"

#include "core/ws_service/ws_service.h"

#include "core/ws_service/ws_completion.h"

#include <QPointer>

namespace brakenvale {

namespace {

// Each connection's close takes at most its own close limit (8 s); three of them fit in this.
constexpr std::chrono::seconds kSessionEndWaitLimit{30};

} // namespace

SocketManager::SocketManager(const QList<std::pair<QString, WSService*>>& services, SocketManagerOptions options,
                             QObject* parent)
    : QObject(parent) {
    static const int id = qRegisterMetaType<AggregateConnectionStatus>();
    Q_UNUSED(id);
    for (const auto& [key, service] : services) {
        auto connection = std::make_unique<ManagedSocketConnection>(key, options.staleAfter(key), service,
                                                                    options.connection);
        QObject::connect(connection.get(), &ManagedSocketConnection::statusChanged, this, &SocketManager::recompute);
        m_allKeys.append(key);
        m_connections.push_back(std::move(connection));
    }
    // Every key counts until a session names its own, so the first aggregate covers all
    // connections.
    m_activeKeys = m_allKeys;
    recompute();
}

SocketManager::~SocketManager() = default;

ManagedSocketConnection* SocketManager::connection(const QString& key) const {
    for (const auto& connection : m_connections)
        if (connection->key() == key)
            return connection.get();
    return nullptr;
}

void SocketManager::recompute() {
    // Over the session's keys only: a chart window runs two connections and must still be able
    // to read "connected".
    AggregateConnectionStatus next;
    for (const auto& connection : m_connections)
        if (m_activeKeys.contains(connection->key()))
            next.statuses.append(connection->status());
    next.overall = aggregateState(next.statuses);
    // Stored before the signal, so a slot that reads aggregateStatus() sees the same value. The
    // signal goes out even when nothing changed.
    m_aggregate = next;
    Q_EMIT aggregateStatusChanged(m_aggregate);
}

QCoro::Task<> SocketManager::startSession(QStringList keys) {
    const quint64 session = ++m_sessionSerial;
    QPointer<SocketManager> self(this);
    while (m_ending) {
        // The local copy keeps the completion alive during the wait, since endSession() resets
        // m_ending before completing it.
        const std::shared_ptr<WsCompletion> ending = m_ending;
        QCoro::Task<WsCompletion::Outcome> waiting = ending->wait(kSessionEndWaitLimit);
        const WsCompletion::Outcome outcome = co_await waiting;
        // The serial differs when another start or end came during the wait: an end makes it 1, a
        // start takes 2 and waits, a second end makes it 3, and the start gives up.
        if (!self || session != m_sessionSerial)
            co_return;
        if (outcome == WsCompletion::Outcome::timedOut)
            break; // an end that hangs does not keep the next session out for good
    }
    m_sessionActive = true;
    // No keys means the current set stays, which after an end is every key.
    if (!keys.isEmpty())
        m_activeKeys = keys;
    for (const QString& key : std::as_const(m_activeKeys))
        if (ManagedSocketConnection* connection = this->connection(key))
            connection->clearEnded();
    recompute();
    QCoro::Task<> connecting = ensureConnected();
    co_await connecting;
}

QCoro::Task<> SocketManager::endSession() {
    ++m_sessionSerial;
    // Cleared before the first close, so an ensureConnected() from a network or window event
    // returns at once while the connections are being closed.
    m_sessionActive = false;
    m_activeKeys = m_allKeys;
    const auto ending = std::make_shared<WsCompletion>();
    m_ending = ending;
    QPointer<SocketManager> self(this);
    // A later end replaces m_ending, which stops this loop at its next check; that end goes
    // through the connections from the first again.
    for (qsizetype i = 0; i < qsizetype(m_connections.size()) && m_ending == ending; ++i) {
        ManagedSocketConnection* connection = m_connections[size_t(i)].get();
        connection->clearTrackedSubscriptions();
        QCoro::Task<> closing = connection->disconnect();
        co_await closing;
        if (!self)
            co_return;
    }
    if (m_ending == ending) {
        // Reset before complete(), so a start woken by it finds no end in progress and leaves its
        // loop. A superseded end skips this but still completes its own waiters.
        m_ending.reset();
        recompute();
    }
    ending->complete();
}

QCoro::Task<> SocketManager::ensureConnected(QStringList keys) {
    if (!m_sessionActive)
        co_return;
    // Given keys are used as they are, active or not; a key with no connection is skipped.
    if (keys.isEmpty())
        keys = m_activeKeys;
    std::vector<QCoro::Task<>> running;
    for (const QString& key : std::as_const(keys))
        if (ManagedSocketConnection* connection = this->connection(key))
            running.push_back(connection->connect()); // started at once: all run together
    for (auto& task : running)
        co_await task;
}

QCoro::Task<> SocketManager::reconnectAll() {
    if (!m_sessionActive)
        co_return;
    std::vector<QCoro::Task<>> running;
    for (const QString& key : std::as_const(m_activeKeys))
        if (ManagedSocketConnection* connection = this->connection(key))
            running.push_back(connection->reconnectNow());
    // The reconnects are already under way, so awaiting them in turn takes as long as the slowest,
    // not the sum.
    for (auto& task : running)
        co_await task;
}

void SocketManager::subscribeSymbols(const QStringList& symbols) {
    if (ManagedSocketConnection* feed = connection(SocketKeys::priceFeed))
        feed->subscribeSymbols(symbols);
}

void SocketManager::unsubscribeSymbols(const QStringList& symbols) {
    if (ManagedSocketConnection* feed = connection(SocketKeys::priceFeed))
        feed->unsubscribeSymbols(symbols);
}

void SocketManager::pauseHeartbeats() {
    // Covers all connections, not only those of the active keys.
    for (const auto& connection : m_connections)
        connection->pauseHeartbeats();
}

void SocketManager::resumeHeartbeats() {
    for (const auto& connection : m_connections)
        connection->resumeHeartbeats();
}

} // namespace brakenvale
