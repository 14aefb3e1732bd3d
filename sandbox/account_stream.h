#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QStringList>

class QWebSocket;

namespace brakenvale::sandbox {

class SandboxServer;

// The account event stream on "/ws/v1/stream": accepts {"action": "subscribe", "channels": [...]}
// and confirms it with {"event": "subscribed", "channels": [...]}. The surveillance stream
// needs no handler: the server accepts its connections.
class AccountStream : public QObject {
    Q_OBJECT
public:
    explicit AccountStream(SandboxServer& server);

    static AccountStream* of(SandboxServer& server);

    // The channels subscribed over the sockets connected now, one entry per subscription.
    QStringList subscribedChannels() const;
    // Sends `message` to every socket that subscribed `channel`; returns how many got it.
    int publish(const QString& channel, const QJsonObject& message);

private:
    SandboxServer& m_server;
    QHash<QWebSocket*, QStringList> m_channels;
};

void registerAccountStream(SandboxServer& server);

} // namespace brakenvale::sandbox
