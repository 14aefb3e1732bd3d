#include "sandbox/account_stream.h"

#include "sandbox/sandbox_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>

namespace brakenvale::sandbox {

AccountStream::AccountStream(SandboxServer& server) : QObject(&server), m_server(server) {
    const QString path = QString::fromLatin1(SandboxServer::kAccountStreamPath);
    server.setSocketHandler(path, [this](QWebSocket* socket, const QString& text) {
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        if (message.value(QLatin1String("action")).toString() != QLatin1String("subscribe"))
            return;
        const QJsonArray channels = message.value(QLatin1String("channels")).toArray();
        if (channels.isEmpty())
            return;
        if (!m_channels.contains(socket))
            connect(socket, &QObject::destroyed, this, [this, socket] { m_channels.remove(socket); });
        for (const QJsonValue& channel : channels)
            m_channels[socket].append(channel.toString());
        const QJsonObject reply{{QStringLiteral("event"), QStringLiteral("subscribed")},
                                {QStringLiteral("channels"), channels}};
        socket->sendTextMessage(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
    });
}

AccountStream* AccountStream::of(SandboxServer& server) { return server.findChild<AccountStream*>(); }

QStringList AccountStream::subscribedChannels() const {
    QStringList out;
    for (QWebSocket* socket : m_server.sockets(QString::fromLatin1(SandboxServer::kAccountStreamPath)))
        out += m_channels.value(socket);
    return out;
}

int AccountStream::publish(const QString& channel, const QJsonObject& message) {
    const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    int sent = 0;
    for (QWebSocket* socket : m_server.sockets(QString::fromLatin1(SandboxServer::kAccountStreamPath))) {
        if (!m_channels.value(socket).contains(channel))
            continue;
        socket->sendTextMessage(text);
        ++sent;
    }
    return sent;
}

void registerAccountStream(SandboxServer& server) { new AccountStream(server); }

} // namespace brakenvale::sandbox
