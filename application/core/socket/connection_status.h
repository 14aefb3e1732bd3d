#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace brakenvale {

enum class SocketConnectionState { offline, connecting, reconnecting, connected };

// The status of one supervised connection at one moment. A new connection starts offline,
// changed at the epoch, without detail.
struct ConnectionStatus {
    QString key{};
    SocketConnectionState state = SocketConnectionState::offline;
    QDateTime changedAt = QDateTime::fromMSecsSinceEpoch(0);
    std::optional<QString> detail{};

    bool operator==(const ConnectionStatus&) const = default;
};

// The statuses of the live session's connections, in key order, and the state they fold into.
struct AggregateConnectionStatus {
    QList<ConnectionStatus> statuses{};
    SocketConnectionState overall = SocketConnectionState::offline;

    // The status of `key`, or none when the aggregate does not hold it.
    std::optional<ConnectionStatus> statusOf(const QString& key) const;

    bool operator==(const AggregateConnectionStatus&) const = default;
};

// Folds statuses: offline when there are none; connected when all are connected; reconnecting
// when any is reconnecting or connecting; offline otherwise.
SocketConnectionState aggregateState(const QList<ConnectionStatus>& statuses);

} // namespace brakenvale

Q_DECLARE_METATYPE(brakenvale::ConnectionStatus)
