#pragma once

#include <QHash>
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

private:
    SandboxServer& m_server;
    QHash<QWebSocket*, QStringList> m_channels;
};

void registerAccountStream(SandboxServer& server);

} // namespace brakenvale::sandbox
