#include "core/network/wire/socket_network_settings.h"
#include "core/network/wire/wire_parts.h"

#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

namespace brakenvale::wire {

namespace {

static_assert(static_cast<quint16>(SocketCloseCode::normal) == QWebSocketProtocol::CloseCodeNormal);

// The module's socket: a QWebSocket of its own, whose signals reach the callbacks straight
// (one call each, the text passed on as the socket lends it).
class WireSocket final : public QObject, public Socket {
public:
    WireSocket(QObject* parent, SocketCallbacks callbacks)
        : QObject(parent), m_callbacks(std::move(callbacks)),
          m_socket(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this)) {
        // Each callback is connected once, so that a message costs no test of what is set.
        if (m_callbacks.bytesWritten)
            QObject::connect(m_socket, &QWebSocket::bytesWritten, this, [this] { m_callbacks.bytesWritten(); });
        if (m_callbacks.connected)
            QObject::connect(m_socket, &QWebSocket::connected, this, [this] { m_callbacks.connected(); });
        if (m_callbacks.textMessage)
            QObject::connect(m_socket, &QWebSocket::textMessageReceived, this,
                             [this](const QString& text) { m_callbacks.textMessage(text); });
        if (m_callbacks.binaryMessage)
            QObject::connect(m_socket, &QWebSocket::binaryMessageReceived, this,
                             [this](const QByteArray& data) { m_callbacks.binaryMessage(data); });
        if (m_callbacks.pong)
            QObject::connect(m_socket, &QWebSocket::pong, this, [this] { m_callbacks.pong(); });
        if (m_callbacks.error)
            QObject::connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                             [this](QAbstractSocket::SocketError) { m_callbacks.error(); });
        if (m_callbacks.disconnected)
            QObject::connect(m_socket, &QWebSocket::disconnected, this, [this] { m_callbacks.disconnected(); });
    }

    ~WireSocket() override {
        // The socket goes with this object and must not report into what made it.
        QObject::disconnect(m_socket, nullptr, this, nullptr);
    }

    void open(const QUrl& url, const QHash<QString, QString>& headers) override {
        QNetworkRequest request(url);
        for (auto it = headers.cbegin(); it != headers.cend(); ++it)
            request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
        SocketNetworkSettings::fromProcessEnvironment().applyTo(*m_socket, url);
        m_socket->open(request);
    }

    qint64 sendText(const QString& text) override { return m_socket->sendTextMessage(text); }
    void ping() override { m_socket->ping(); }
    QString errorString() const override { return m_socket->errorString(); }
    QString closeReason() const override { return m_socket->closeReason(); }

    void release(SocketCloseCode code, std::chrono::milliseconds limit) override {
        // Disconnected during a callback's own call, Qt ends that call normally and makes no other.
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        if (m_socket->state() == QAbstractSocket::UnconnectedState) {
            deleteLater();
            return;
        }
        QObject::connect(m_socket, &QWebSocket::disconnected, this, &QObject::deleteLater);
        QTimer::singleShot(limit, this, [this] {
            m_socket->abort();
            deleteLater();
        });
        m_socket->close(static_cast<QWebSocketProtocol::CloseCode>(code));
    }

private:
    const SocketCallbacks m_callbacks;
    QWebSocket* m_socket;
};

Socket* makeSocket(QObject* parent, SocketCallbacks callbacks) {
    return new WireSocket(parent, std::move(callbacks));
}

} // namespace

SocketFunctions socketFunctions() {
    return SocketFunctions{.make = makeSocket};
}

} // namespace brakenvale::wire
