// The link part of the network module: the platform's network information, name look-ups and the
// single instance's local sockets.
#include "core/network/wire/wire_parts.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QNetworkInformation>
#include <QPointer>

#include <QCoroLocalSocket>
#include <QCoroTask>

#include <algorithm>
#include <utility>

namespace brakenvale::wire {
namespace {

using QtReachability = QNetworkInformation::Reachability;
using QtMedium = QNetworkInformation::TransportMedium;
// networkState() converts Qt's values to the program's own by number, so a renumbering on either
// side has to stop the build here instead of yielding a wrong state at run time.
static_assert(int(Reachability::unknown) == int(QtReachability::Unknown));
static_assert(int(Reachability::disconnected) == int(QtReachability::Disconnected));
static_assert(int(Reachability::local) == int(QtReachability::Local));
static_assert(int(Reachability::site) == int(QtReachability::Site));
static_assert(int(Reachability::online) == int(QtReachability::Online));
static_assert(int(TransportMedium::unknown) == int(QtMedium::Unknown));
static_assert(int(TransportMedium::ethernet) == int(QtMedium::Ethernet));
static_assert(int(TransportMedium::cellular) == int(QtMedium::Cellular));
static_assert(int(TransportMedium::wifi) == int(QtMedium::WiFi));
static_assert(int(TransportMedium::bluetooth) == int(QtMedium::Bluetooth));

// A second call finds the instance already there and loads nothing. False means that no backend
// could be loaded; networkState() and followNetworkInformation() do not load one themselves, so
// this has to run before them.
bool loadNetworkInformation() {
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadDefaultBackend();
    return QNetworkInformation::instance() != nullptr;
}

// Without a loaded backend the result is a default NetworkState; with one, `available` is true
// even when the reachability itself is unknown.
NetworkState networkState() {
    const QNetworkInformation* info = QNetworkInformation::instance();
    if (!info)
        return {};
    return NetworkState{.available = true,
                        .reachability = static_cast<Reachability>(info->reachability()),
                        .medium = static_cast<TransportMedium>(info->transportMedium())};
}

// Both signals lead to the same callback, which gets no value: the receiver reads networkState()
// again. The connections end with `owner`, which is why a null owner is refused. False means
// nothing was connected.
bool followNetworkInformation(QObject* owner, std::function<void()> changed) {
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info || !owner)
        return false;
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, owner, [changed] { changed(); });
    QObject::connect(info, &QNetworkInformation::transportMediumChanged, owner, [changed] { changed(); });
    return true;
}

// The returned id is what abortHostLookup() takes. The answer arrives through the event loop of
// the thread of `context`, and not at all once `context` is destroyed.
int lookUpHost(const QString& host, QObject* context, std::function<void(const HostLookup&)> answered) {
    return QHostInfo::lookupHost(host, context, [answered = std::move(answered)](const QHostInfo& info) {
        HostLookup lookup{.found = info.error() == QHostInfo::NoError, .addresses = {}};
        // A null address is kept as an empty string, so the list has one entry for each address Qt
        // reports.
        for (const QHostAddress& address : info.addresses())
            lookup.addresses.append(address.isNull() ? QString() : address.toString());
        answered(lookup);
    });
}

void abortHostLookup(int id) {
    QHostInfo::abortHostLookup(id);
}

// Answers lines from local peers: accept() wires up each connection, and every line read goes
// through `m_received`, whose result is written back to the same peer. The sockets are children of
// `m_server`, so they are destroyed with it and their handlers cannot outlive this object.
class QtLocalServer final : public LocalServer {
public:
    QtLocalServer(qint64 lineLimit, std::function<QByteArray(const QByteArray&)> received)
        : m_lineLimit(lineLimit), m_received(std::move(received)) {
        // Limits the socket to processes of the same user. It only takes effect when set before
        // listen().
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this] { accept(); });
    }
    ~QtLocalServer() override { m_server.close(); }

    bool listen(const QString& name) override { return m_server.listen(name); }
    QString errorString() const override { return m_server.errorString(); }

private:
    void accept() {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            // Frees a peer as soon as it leaves; otherwise it would stay in memory until the
            // server itself goes.
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                // One readyRead may bring several lines or part of one. With "a\nb" waiting, "a\n"
                // is handled now and "b" stays buffered until its newline arrives.
                while (socket->canReadLine()) {
                    const QByteArray reply = m_received(socket->readLine(m_lineLimit));
                    // An empty reply means that nothing is sent; the connection stays open for
                    // further lines.
                    if (reply.isEmpty())
                        continue;
                    socket->write(reply);
                    socket->flush();
                }
                // What is left after the loop has no newline yet. This bounds the memory a peer
                // can take up: with a limit of 1024, 1024 waiting bytes are kept and 1025 end the
                // connection.
                if (socket->bytesAvailable() > m_lineLimit)
                    socket->disconnectFromServer();
            });
        }
    }

    const qint64 m_lineLimit;
    std::function<QByteArray(const QByteArray&)> m_received{};
    // Last, so that it and its peers go before the callback they call.
    QLocalServer m_server{};
};

// Nothing here keeps the object, so the caller owns it and has to delete it.
LocalServer* makeLocalServer(qint64 lineLimit, std::function<QByteArray(const QByteArray&)> received) {
    return new QtLocalServer(lineLimit, std::move(received));
}

// On Unix a crashed process leaves its socket file behind, and listen() on that name fails until
// it is removed. The file of a running server would be removed just the same, so the caller must
// first know that nobody answers there.
bool removeLocalServer(const QString& name) {
    return QLocalServer::removeServer(name);
}

// The parameters are taken by value because the coroutine outlives its caller's frame, where
// references would dangle. A failed connection is reported with `connected` false and an empty
// answer; an answer cut short by the deadline or a disconnect is passed on as far as it came.
QCoro::Task<> exchange(QString name, QByteArray message, std::chrono::milliseconds connectLimit,
                       std::chrono::milliseconds answerLimit, qint64 lineLimit, QPointer<QObject> context,
                       std::function<void(const LocalExchange&)> exchanged) {
    // The time for the answer starts before connecting: with an `answerLimit` of 2000 ms, a
    // connection that takes 300 ms leaves 1700 ms for the reply.
    const auto deadline = std::chrono::steady_clock::now() + answerLimit;
    const auto remaining = [deadline] {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The deadline can pass between the loop's test and this call, and rounding down can give
        // 0. A negative time-out of -1 would make QCoro wait without end, so at least 1 ms is
        // asked for.
        return std::max(left, std::chrono::milliseconds(1));
    };
    LocalExchange outcome;
    QLocalSocket socket;
    auto connecting = qCoro(socket).connectToServer(name, QIODevice::ReadWrite, connectLimit);
    outcome.connected = co_await std::move(connecting);
    if (outcome.connected) {
        socket.write(message);
        // A line may come in pieces: "o" and then "k\n" are joined to "ok\n", which ends the loop.
        // A read that times out adds nothing, and the deadline test then stops it.
        while (!outcome.answer.endsWith('\n') && std::chrono::steady_clock::now() < deadline &&
               socket.state() == QLocalSocket::ConnectedState) {
            auto reading = qCoro(socket).readLine(lineLimit, remaining());
            const QByteArray part = co_await std::move(reading);
            outcome.answer += part;
        }
    }
    // `context` may have been destroyed during the waits, and the callback may refer to it. A
    // context that was null from the start also means no callback.
    if (context)
        exchanged(outcome);
}

void exchangeWithLocalServer(const QString& name, const QByteArray& message, std::chrono::milliseconds connectLimit,
                             std::chrono::milliseconds answerLimit, qint64 lineLimit, QObject* context,
                             std::function<void(const LocalExchange&)> exchanged) {
    // Runs on by itself: its end is the callback.
    auto running =
        exchange(name, message, connectLimit, answerLimit, lineLimit, QPointer<QObject>(context), std::move(exchanged));
    // Dropping a QCoro task does not cancel it. The coroutine has already run up to its first real
    // wait here, so `exchanged` can be called before this function returns if no wait was needed.
    Q_UNUSED(running);
}

} // namespace

// The functions above have internal linkage; this table of pointers is how the rest of the program
// reaches them.
LinkFunctions linkFunctions() {
    return LinkFunctions{.loadNetworkInformation = &loadNetworkInformation,
                         .networkState = &networkState,
                         .followNetworkInformation = &followNetworkInformation,
                         .lookUpHost = &lookUpHost,
                         .abortHostLookup = &abortHostLookup,
                         .makeLocalServer = &makeLocalServer,
                         .removeLocalServer = &removeLocalServer,
                         .exchangeWithLocalServer = &exchangeWithLocalServer};
}

} // namespace brakenvale::wire
