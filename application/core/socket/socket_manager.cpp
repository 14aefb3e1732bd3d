#include "core/socket/socket_manager.h"

#include "core/ws_service/ws_service.h"

#include <QPointer>

namespace brakenvale {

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
    m_aggregate = next;
    Q_EMIT aggregateStatusChanged(m_aggregate);
}

QCoro::Task<> SocketManager::startSession(QStringList keys) {
    m_sessionActive = true;
    if (!keys.isEmpty())
        m_activeKeys = keys;
    for (const QString& key : std::as_const(m_activeKeys))
        if (ManagedSocketConnection* connection = this->connection(key))
            connection->clearEnded();
    recompute();
    co_await ensureConnected();
}

QCoro::Task<> SocketManager::endSession() {
    m_sessionActive = false;
    m_activeKeys = m_allKeys;
    QPointer<SocketManager> self(this);
    for (qsizetype i = 0; i < qsizetype(m_connections.size()); ++i) {
        ManagedSocketConnection* connection = m_connections[size_t(i)].get();
        connection->clearTrackedSubscriptions();
        co_await connection->disconnect();
        if (!self)
            co_return;
    }
    recompute();
}

QCoro::Task<> SocketManager::ensureConnected(QStringList keys) {
    if (!m_sessionActive)
        co_return;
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
    for (const auto& connection : m_connections)
        connection->pauseHeartbeats();
}

void SocketManager::resumeHeartbeats() {
    for (const auto& connection : m_connections)
        connection->resumeHeartbeats();
}

} // namespace brakenvale
