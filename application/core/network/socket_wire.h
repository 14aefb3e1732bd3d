#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <functional>

class QObject;
class QUrl;

namespace brakenvale::wire {

// A close code of the WebSocket protocol (the numbers are the protocol's).
enum class SocketCloseCode : quint16 { normal = 1000 };

// What a socket tells, each on the thread that made it, in the order Qt's WebSocket reports it.
// A callback left empty is never called. The texts and bytes are the socket's own, lent for the
// call.
struct SocketCallbacks {
    std::function<void()> connected{};    // the opening handshake is done
    std::function<void()> disconnected{}; // closed, by either side or by a failure
    std::function<void(const QString&)> textMessage{};
    std::function<void(const QByteArray&)> binaryMessage{};
    std::function<void()> pong{};
    std::function<void()> error{};        // `errorString()` says what went wrong
    std::function<void()> bytesWritten{}; // bytes went out; the first time, the opening request
};

// One WebSocket client, made by the module and used only on the thread that made it. It lives
// as a child of the parent given to `make` (and goes with it, telling nothing more), until it is
// released.
class Socket {
public:
    Socket() = default;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Opens `url` with these request headers, through the proxy the process environment names
    // for it at this moment ("ws" as "http", "wss" as "https", see EnvironmentProxy); a "wss"
    // URL with the system's TLS configuration and the server's certificate verified, no
    // certificate error ever ignored.
    virtual void open(const QUrl& url, const QHash<QString, QString>& headers) = 0;
    // The bytes taken for sending, negative when the text could not be sent.
    virtual qint64 sendText(const QString& text) = 0;
    virtual void ping() = 0;
    virtual QString errorString() const = 0;
    // What the peer's close frame said, empty when none came.
    virtual QString closeReason() const = 0;
    // Ends the socket for its owner: no callback is called any more, and the socket closes with
    // `code` and deletes itself once the peer answers, or at the latest after `limit` (aborted
    // then); at once when it was never connected. The socket must not be used after.
    virtual void release(SocketCloseCode code, std::chrono::milliseconds limit) = 0;

protected:
    ~Socket() = default;
};

// What the program and the network module share for the live streams' WebSockets.
struct SocketFunctions {
    // A new socket, not yet open, a child of `parent` on the calling thread (which must be
    // `parent`'s), telling `callbacks`.
    Socket* (*make)(QObject* parent, SocketCallbacks callbacks) = nullptr;
};

} // namespace brakenvale::wire
