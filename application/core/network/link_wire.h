#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

class QObject;

namespace brakenvale::wire {

// The platform's network information, as Qt's backends report it (the numbers are Qt's).
enum class Reachability { unknown, disconnected, local, site, online };
enum class TransportMedium { unknown, ethernet, cellular, wifi, bluetooth };

// What the platform's network information says now; `available` is false when no backend was
// loaded (none on this platform, or not asked for yet), and the two values are then unknown.
struct NetworkState {
    bool available = false;
    Reachability reachability = Reachability::unknown;
    TransportMedium medium = TransportMedium::unknown;
};

// A finished name look-up: `found` when the resolver answered without an error, with the
// addresses in the resolver's order as text (an address without raw bytes is an empty text).
struct HostLookup {
    bool found = false;
    QStringList addresses{};
};

// A local socket server that only this user may connect to, made by the module and used on the
// thread that made it. Each line a peer sends (at most the line limit it was made with) goes to
// its `received` callback, and what that gives back, unless empty, is written to that peer at
// once. A peer that holds more unread bytes than the limit is disconnected. Deleting the server
// closes it and drops its peers.
class LocalServer {
public:
    LocalServer() = default;
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;
    virtual ~LocalServer() = default;

    // Starts listening on `name`; false when it cannot, `errorString()` then says why.
    virtual bool listen(const QString& name) = 0;
    virtual QString errorString() const = 0;
};

// What one exchange with a local server got: whether it connected, and the bytes it answered
// (up to its first line feed, or what came before the time ran out or the server hung up).
struct LocalExchange {
    bool connected = false;
    QByteArray answer{};
};

// What the program and the network module share for the platform's network information, name
// look-ups and the single instance's local sockets.
struct LinkFunctions {
    // Loads the platform's default network-information backend unless one is loaded; true when
    // one is loaded.
    bool (*loadNetworkInformation)() = nullptr;
    NetworkState (*networkState)() = nullptr;
    // Calls `changed` on `owner`'s thread at each change of reachability or transport medium,
    // until `owner` is destroyed. False (and never a call) when no backend is loaded.
    bool (*followNetworkInformation)(QObject* owner, std::function<void()> changed) = nullptr;

    // Starts looking `host` up and returns the look-up's id. `answered` runs once on `context`'s
    // thread with the outcome, unless the look-up is aborted or `context` is destroyed first.
    int (*lookUpHost)(const QString& host, QObject* context, std::function<void(const HostLookup&)> answered) = nullptr;
    // Ends a look-up that has not answered; its callback then never runs.
    void (*abortHostLookup)(int id) = nullptr;

    // The server's `received` gets each line a peer sent, and gives what to answer that peer.
    LocalServer* (*makeLocalServer)(qint64 lineLimit,
                                    std::function<QByteArray(const QByteArray& line)> received) = nullptr;
    // Removes what a local server of this name left behind (a crashed run's socket file).
    bool (*removeLocalServer)(const QString& name) = nullptr;
    // Connects to the local server `name` within `connectLimit`, sends `message` and reads its
    // answer, at most `lineLimit` bytes at a read, until `answerLimit` has passed since the call.
    // `exchanged` runs once on `context`'s thread with the outcome, unless `context` is gone.
    void (*exchangeWithLocalServer)(const QString& name, const QByteArray& message,
                                    std::chrono::milliseconds connectLimit, std::chrono::milliseconds answerLimit,
                                    qint64 lineLimit, QObject* context,
                                    std::function<void(const LocalExchange&)> exchanged) = nullptr;
};

} // namespace brakenvale::wire
