#pragma once

#include "core/socket/connection_status.h"
#include "core/socket/managed_socket_connection.h"
#include "core/socket/socket_keys.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace brakenvale {

class WSService;
class WsCompletion;

struct SocketManagerOptions {
    ManagedConnectionOptions connection{};
    std::function<std::chrono::milliseconds(const QString&)> staleAfter = SocketKeys::staleAfterFor;
};

// The one owner of the live session's supervised connections (one per engine): starts and
// ends the session, connects, reconnects and pauses the connections together, routes price
// symbols to the price feed and folds the statuses into one aggregate.
class SocketManager : public QObject {
    Q_OBJECT
public:
    // `services` in key order, e.g. {"price_feed", market}, {"orders", stream}, ...
    SocketManager(const QList<std::pair<QString, WSService*>>& services,
                  SocketManagerOptions options = SocketManagerOptions(), QObject* parent = nullptr);
    ~SocketManager() override;

    // A start right after an end (a sign-in right after a sign-out) waits until that end has
    // closed every connection, so that no socket of the previous session is carried over; a
    // later start or end supersedes a start that is still waiting.
    QCoro::Task<> startSession(QStringList keys = {});
    // Ends the connections one after the other; a later end takes over from an earlier one.
    QCoro::Task<> endSession();
    // Only while a session is active; the active keys when none are given.
    QCoro::Task<> ensureConnected(QStringList keys = {});
    // Only while a session is active: reconnectNow on each active connection (fresh headers).
    QCoro::Task<> reconnectAll();

    void subscribeSymbols(const QStringList& symbols);
    void unsubscribeSymbols(const QStringList& symbols);
    void pauseHeartbeats();
    void resumeHeartbeats();

    // The price feed's frames through `mapper` (nothing when there is no price feed).
    template <class T>
    QMetaObject::Connection messages(QObject* context, std::function<std::optional<T>(const WsFrame&)> mapper,
                                     std::function<void(const T&)> sink) {
        if (ManagedSocketConnection* feed = connection(SocketKeys::priceFeed))
            return feed->messages<T>(context, std::move(mapper), std::move(sink));
        return {};
    }

    const AggregateConnectionStatus& aggregateStatus() const { return m_aggregate; }
    bool isSessionActive() const { return m_sessionActive; }
    const QStringList& activeKeys() const { return m_activeKeys; }
    ManagedSocketConnection* connection(const QString& key) const;

Q_SIGNALS:
    void aggregateStatusChanged(const brakenvale::AggregateConnectionStatus& status);

private:
    void recompute();

    std::vector<std::unique_ptr<ManagedSocketConnection>> m_connections; // key order
    AggregateConnectionStatus m_aggregate;
    bool m_sessionActive = false;
    quint64 m_sessionSerial = 0;          // raised by every start and end
    std::shared_ptr<WsCompletion> m_ending; // the end in progress
    QStringList m_allKeys;
    QStringList m_activeKeys;
};

} // namespace brakenvale

Q_DECLARE_METATYPE(brakenvale::AggregateConnectionStatus)
