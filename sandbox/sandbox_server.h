#pragma once

#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QHttpServer;
class QHttpServerResponder;
class QTimer;
class QWebSocket;

namespace brakenvale::sandbox {

// One request as the sandbox received it.
// The page a list route is asked for, as its query gives it.
struct SandboxPageAsked {
    int number = 1; // "pageNumber", from 1
    int size = 1;   // "pageSize", from 1 to the route's largest
};

struct SandboxRequest {
    QString method;  // "GET", "POST", ...
    QString path;    // decoded path, e.g. "/api/v1/health"
    QString rawPath; // the path exactly as sent (percent-encoded)
    QUrlQuery query;
    QHash<QString, QString> headers; // names in lower case
    QByteArray body;
    QHash<QString, QString> params; // "{name}" segments of the matched route
    // What the sandbox answered, on the requests `captured` keeps: what a client was sent.
    int answeredStatus = 0;
    QByteArray answeredBody;
    // The parts of its multipart form the route asked for, in the order asked (`MultipartForm`).
    mutable QStringList formPartsRead;

    QString header(const QString& name) const { return headers.value(name.toLower()); }
    QJsonObject json() const; // the body as a JSON object ({} when it is not one)
    // The page asked for: a number below 1 (or none) asks for the first, a size is held to 1..`largest`.
    SandboxPageAsked pageAsked(int largest) const;
};

// Page `page` (from 1) of `size` rows out of `all` (a list of records or a JSON array), each as
// `row` makes it of the element.
template <class Rows, class Row>
QJsonArray sandboxPageRows(const Rows& all, int page, int size, const Row& row) {
    QJsonArray rows;
    for (qsizetype i = qsizetype(page - 1) * size; i < all.size() && i < qsizetype(page) * size; ++i)
        rows.append(row(all.at(i)));
    return rows;
}
template <class Rows>
QJsonArray sandboxPageRows(const Rows& all, int page, int size) {
    return sandboxPageRows(all, page, size, [](const auto& element) { return element; });
}
// Whether rows follow page `page` of `size` out of `total`.
inline bool sandboxHasNextPage(qsizetype total, int page, int size) {
    return qsizetype(page) * size < total;
}
// A list route's page of `all`: its "records" (each as `row` makes it), with "pageNumber",
// "pageSize", "totalRecordCount" and "hasNextPage".
template <class Rows, class Row>
QJsonObject sandboxPageOf(const Rows& all, int page, int size, const Row& row) {
    return QJsonObject{{QStringLiteral("records"), sandboxPageRows(all, page, size, row)},
                       {QStringLiteral("pageNumber"), page},
                       {QStringLiteral("pageSize"), size},
                       {QStringLiteral("totalRecordCount"), all.size()},
                       {QStringLiteral("hasNextPage"), sandboxHasNextPage(all.size(), page, size)}};
}
template <class Rows>
QJsonObject sandboxPageOf(const Rows& all, int page, int size) {
    return sandboxPageOf(all, page, size, [](const auto& element) { return element; });
}

// What a route answers.
struct SandboxReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    int delayMs = 0;    // answer later: lets tests reach the client's time-outs
    bool stall = false; // never answer: the request stays open until the server closes
    // What an earlier request under the same idempotency key was answered, given again: written
    // with the "Idempotent-Replayed: true" header.
    bool replayed = false;

    static SandboxReply json(const QJsonValue& value, int status = 200);
    // The server's envelope: {"success": true, "message": ..., "data": ...}.
    static SandboxReply ok(const QJsonValue& data, const QString& message = QStringLiteral("OK"));
    static SandboxReply error(int status, const QString& message);
};

using SandboxHandler = std::function<SandboxReply(const SandboxRequest&)>;
// Asked before a matched route's handler runs, with the route's method and pattern: a reply
// answers in the handler's place (a refusal), none lets the handler answer.
using SandboxGuard =
    std::function<std::optional<SandboxReply>(const SandboxRequest&, const QString& method, const QString& pattern)>;
// Runs a matched route's handler once its guard let the request through, with the route's method
// and pattern: what the router applies around every handler (the idempotency of acting routes).
using SandboxHandlerWrap = std::function<SandboxReply(const SandboxRequest&, const QString& method,
                                                      const QString& pattern, const SandboxHandler& handler)>;
// Asked when a stream socket opens, with its path and opening request: false closes it.
using SandboxSocketGuard = std::function<bool(const QString& path, const QWebSocket& socket)>;

// A registered route: its method and pattern ("/api/v1/users/{id}").
struct SandboxRouteKey {
    QString method;
    QString pattern;
};

// A small trading server on loopback that speaks the client's REST and WebSocket protocol.
// Features register their routes ("/api/v1/..." patterns whose "{name}" segments match one
// path segment); tests can script replies ahead of the routes and read what was sent.
class SandboxServer : public QObject {
    Q_OBJECT
public:
    static constexpr auto kMarketStreamPath = "/api/v1/ws/market";
    static constexpr auto kAccountStreamPath = "/ws/v1/stream";
    static constexpr auto kSurveillanceStreamPath = "/ws/v1/surveillance";

    explicit SandboxServer(QObject* parent = nullptr);
    ~SandboxServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one. False when the port is taken.
    bool start(quint16 port = 0);
    // Listens where `previous` listens, on the very socket it listened on, and leaves `previous`
    // listening no more. The port is never free between the two: a test that starts afresh on
    // its port while other tests open ports beside it cannot find the port taken, nor its client
    // talking to someone else's server. False when neither that nor the port itself could be had.
    bool startInPlaceOf(SandboxServer& previous);
    quint16 port() const { return m_port; }
    QUrl baseUrl() const;   // http://127.0.0.1:<port>
    QUrl socketUrl() const; // ws://127.0.0.1:<port>

    // Routes: a later route for the same method and pattern replaces the earlier one.
    void addRoute(const QString& method, const QString& pattern, SandboxHandler handler);
    // Every route registered, in registration order.
    QList<SandboxRouteKey> routeTable() const;
    // The access policy the router applies to every route and stream (none: every request
    // reaches its handler, every socket opens).
    void setGuard(SandboxGuard guard) { m_guard = std::move(guard); }
    void setSocketGuard(SandboxSocketGuard guard) { m_socketGuard = std::move(guard); }
    // Whether the guard (when one is set) still lets an open socket on `path` be served: the
    // streams ask it again while a socket lives, so that a token that ended since the socket
    // opened is no longer heard.
    bool socketStillAllowed(const QString& path, const QWebSocket& socket) const {
        return !m_socketGuard || m_socketGuard(path, socket);
    }
    void setHandlerWrap(SandboxHandlerWrap wrap) { m_wrap = std::move(wrap); }

    // The server's work from construction to destruction, told by `handling`.
    class Working {
    public:
        explicit Working(SandboxServer& server);
        ~Working();
        Working(const Working&) = delete;
        Working& operator=(const Working&) = delete;

    private:
        SandboxServer& m_server;
    };

    // Answers the next `times` requests for method and exact path with `reply`
    // (times < 0: every request), ahead of any route.
    void script(const QString& method, const QString& path, SandboxReply reply, int times = -1);
    void clearScripts();

    // Every reply that carries no delay of its own comes this many milliseconds late (tests of
    // late answers across a whole screen); no function: at once.
    void setReplyDelay(std::function<int(const SandboxRequest&)> delay) { m_replyDelay = std::move(delay); }
    // The delays count on a clock the test moves (`advanceReplyClock`) instead of the wall
    // clock's milliseconds, so which replies are still out at a step is the test's choice, not
    // the machine's speed. Turning it off sends what it holds.
    void setManualReplyClock(bool manual);
    // Moves the manual clock on and sends every held reply due by then, the earliest first;
    // returns how many went.
    int advanceReplyClock(int ms);
    int heldReplies() const { return int(m_held.size()); }

    // The requests answered, oldest first, kept for a long session within bounds: past
    // `kCapturedMost` requests the oldest `kCapturedMost / 2` go (so the count still changes with
    // every request answered), and the replies' bodies are kept only for the newest requests
    // whose replies come to `kCapturedReplyBytes` together (the newest one's always); an older
    // request keeps its status and its own body, with an empty `answeredBody`.
    static constexpr qsizetype kCapturedMost = 20'000;
    static constexpr qsizetype kCapturedReplyBytes = 64 * 1024 * 1024;
    const QList<SandboxRequest>& captured() const { return m_captured; }
    QList<SandboxRequest> captured(const QString& path) const;
    void clearCaptured();
    // Smaller bounds for the tests of the bounds themselves.
    void setCapturedBounds(qsizetype most, qsizetype replyBytes);

    // Live streams: the sockets connected on one of the three stream paths.
    QList<QWebSocket*> sockets(const QString& path) const;
    // Sends a JSON text frame to every socket on `path`; returns how many got it.
    int broadcast(const QString& path, const QJsonObject& message);
    // Called for every text frame a client sends on `path`.
    void setSocketHandler(const QString& path, std::function<void(QWebSocket*, const QString&)> handler);
    // Closes every socket on `path` (tests of reconnection).
    void dropSockets(const QString& path);
    // Sends {"event": "ping"} on every stream socket each `interval`, as a trading server keeps
    // its quiet streams alive (zero: never, the default for tests that count frames).
    void setKeepAlive(std::chrono::milliseconds interval);

Q_SIGNALS:
    void requestReceived(const brakenvale::sandbox::SandboxRequest& request);
    // A request answered (its status and the time its route took), for the sandbox's call log.
    void answered(const brakenvale::sandbox::SandboxRequest& request, int status, qint64 latencyMs);
    void socketConnected(const QString& path);
    void socketTextReceived(const QString& path, const QString& text);
    // The server starts (true) and ends (false) its work on one request, from reading it to
    // writing its reply, or on its own round of the market (the ticks and what the ledger and
    // the trading engine do on them): a test that runs the server on its own thread can tell the
    // server's time there from its own. Nested work is told once, from its outermost start.
    void handling(bool busy);

private:
    struct Route {
        QString method;
        QStringList segments;
        SandboxHandler handler;
    };
    struct Script {
        QString method;
        QString path;
        SandboxReply reply;
        int remaining;
    };

    SandboxReply dispatch(SandboxRequest& request);
    void acceptSockets();

    std::unique_ptr<QHttpServer> m_http;
    std::function<int(const SandboxRequest&)> m_replyDelay;
    quint16 m_port = 0;
    QList<Route> m_routes;
    QList<Script> m_scripts;
    void capture(SandboxRequest request);

    QList<SandboxRequest> m_captured;
    qsizetype m_capturedMost = kCapturedMost;
    qsizetype m_capturedReplyBytesMost = kCapturedReplyBytes;
    qsizetype m_capturedReplyBytes = 0; // of the replies' bodies still kept
    qsizetype m_firstKeptReply = 0;     // the oldest request whose reply's body is still kept
    QHash<QString, QList<QWebSocket*>> m_sockets;
    QHash<QString, std::function<void(QWebSocket*, const QString&)>> m_socketHandlers;
    QList<std::shared_ptr<QHttpServerResponder>> m_stalled;
    struct HeldReply {
        qint64 due = 0;
        std::function<void()> send;
    };
    bool m_manualClock = false;
    qint64 m_clockNow = 0;
    QList<HeldReply> m_held; // by due time, in arrival order within one

    int m_working = 0; // the depth of `Working`
    QTimer* m_keepAlive = nullptr;
    SandboxGuard m_guard;
    SandboxSocketGuard m_socketGuard;
    SandboxHandlerWrap m_wrap;
};

// The routes every sandbox answers: "/api/v1/health".
void registerHealthRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
