/*
 * Serves HTTP and WebSocket clients on the loopback address from one `QHttpServer`. Ordinary
 * requests arrive in the missing handler set by the constructor, become a `SandboxRequest`, and go
 * through `dispatch`, which tries scripted replies before the route table. The outcome is captured
 * and announced by signals, then sent at once, held for a delay or left unanswered. Upgrades on
 * the stream paths go to `acceptSockets` instead, which files the sockets by path in `m_sockets`,
 * the list that broadcasts, drops and the keep-alive work from.
 */
#include "sandbox/sandbox_server.h"

#include <QElapsedTimer>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <limits>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcSandbox, "sandbox")

namespace brakenvale::sandbox {

namespace {

// The names are what routes and scripts are compared with, as exact strings; a method outside the
// list becomes "OTHER" rather than failing.
QString methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put:
        return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete:
        return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post:
        return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head:
        return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options:
        return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch:
        return QStringLiteral("PATCH");
    default:
        return QStringLiteral("OTHER");
    }
}

// Patterns and request paths both pass through here, so leading, trailing and doubled slashes make
// no difference to route matching: "/a//b/" and "a/b" both give "a", "b".
QStringList splitPath(const QString& path) {
    return path.split(u'/', Qt::SkipEmptyParts);
}

// Compared as whole strings, so a stream path with an added trailing slash is not a stream.
bool isStreamPath(const QString& path) {
    return path == QLatin1String(SandboxServer::kMarketStreamPath) ||
           path == QLatin1String(SandboxServer::kAccountStreamPath) ||
           path == QLatin1String(SandboxServer::kSurveillanceStreamPath);
}

} // namespace

// A body that is not valid JSON, or is JSON other than an object, yields an empty object: handlers
// see absent fields, not an error.
QJsonObject SandboxRequest::json() const {
    return QJsonDocument::fromJson(body).object();
}

// Absent or non-numeric values convert to 0 and are then raised to 1. With `largest` 100,
// "pageNumber=-2&pageSize=500" gives page 1 of size 100. `largest` must be at least 1, since
// `std::clamp` needs its bounds in order.
SandboxPageAsked SandboxRequest::pageAsked(int largest) const {
    return {std::max(1, query.queryItemValue(QStringLiteral("pageNumber")).toInt()),
            std::clamp(query.queryItemValue(QStringLiteral("pageSize")).toInt(), 1, largest)};
}

SandboxReply SandboxReply::json(const QJsonValue& value, int status) {
    SandboxReply reply;
    reply.status = status;
    if (value.isObject())
        reply.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        reply.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else {
        // A bare scalar: wrap and unwrap so that it is written as JSON text.
        QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // Cuts off the array's two brackets: the string up is written as ["up"] and leaves "up",
        // quotes and escapes intact.
        reply.body = wrapped.mid(1, wrapped.size() - 2);
    }
    return reply;
}

SandboxReply SandboxReply::ok(const QJsonValue& data, const QString& message) {
    return json(QJsonObject{{"success", true}, {"message", message}, {"data", data}});
}

// Unlike `ok`, the envelope has no "data" member at all, so a client can't tell the error from its
// absence alone but reads "success".
SandboxReply SandboxReply::error(int status, const QString& message) {
    return json(QJsonObject{{"success", false}, {"message", message}}, status);
}

// `QHttpServer` itself knows just the stream paths, so its missing handler receives the other
// requests. Keeping the features' routes in `m_routes` is what lets them be replaced, scripted
// over and listed.
SandboxServer::SandboxServer(QObject* parent) : QObject(parent), m_http(std::make_unique<QHttpServer>()) {
    m_http->setMissingHandler([this](const QHttpServerRequest& raw, QHttpServerResponder&& responder) {
        // Lives until the handler returns, so the busy state spans dispatch, capture and the
        // signals' slots, but not the time a reply is held back.
        const Working working(*this);
        SandboxRequest request;
        request.method = methodName(raw.method());
        request.rawPath = raw.url().path(QUrl::FullyEncoded);
        request.path = raw.url().path(QUrl::FullyDecoded);
        request.query = raw.query();
        // Names are lower-cased on the way in, so a lookup in `headers` has to use the lower-case
        // name.
        for (const auto& [name, value] : raw.headers())
            request.headers.insert(QString::fromLatin1(name).toLower(), QString::fromUtf8(value));
        request.body = raw.body();

        QElapsedTimer took;
        took.start();
        SandboxReply reply = dispatch(request);
        // A delay or stall set on the reply itself takes precedence; the server-wide delay
        // function is asked for the rest.
        if (m_replyDelay && reply.delayMs <= 0 && !reply.stall)
            reply.delayMs = m_replyDelay(request);
        // `dispatch` has filled in `params` on this same object; the answer is added before
        // `capture` copies it, so a captured entry holds both sides of the exchange.
        request.answeredStatus = reply.status;
        request.answeredBody = reply.body;
        capture(request);
        Q_EMIT requestReceived(request);
        // The time is read here, so it includes `capture` and directly connected slots of
        // `requestReceived`, but no deliberate delay.
        Q_EMIT answered(request, reply.status, took.elapsed());

        // A reply held back is written only while its connection is still there: the client may
        // have closed it meanwhile (a session ended, a request cancelled), and Qt deletes the
        // socket of a closed connection, which the responder still points at.
        const QPointer<QTcpSocket> peer(responder.socket());
        // A reply goes out as its status line and headers, then its body: without this the
        // body waits for the client to acknowledge the headers, which it delays by up to 40 ms
        // (a server answers at once; a list read page by page paid it on most pages).
        if (peer)
            peer->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Takes the reply by value because it may run long after this handler has returned.
        auto send = [reply, peer](QHttpServerResponder& out) {
            if (!peer)
                return;
            const auto status = static_cast<QHttpServerResponder::StatusCode>(reply.status);
            if (reply.replayed)
                out.write(reply.body, {{"Content-Type", reply.contentType}, {"Idempotent-Replayed", "true"}}, status);
            else
                out.write(reply.body, {{"Content-Type", reply.contentType}}, status);
        };
        if (reply.stall) {
            // Keeping the responder leaves the request pending with nothing written; the
            // destructor lets go of it.
            m_stalled.append(std::make_shared<QHttpServerResponder>(std::move(responder)));
            return;
        }
        if (reply.delayMs <= 0) {
            send(responder);
            return;
        }
        // A responder can be moved but not copied, so a shared pointer holds it for the callback
        // that sends later.
        auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
        if (m_manualClock) {
            const qint64 due = m_clockNow + reply.delayMs;
            // Keeps `m_held` sorted by due time, with equal times in order of arrival. At clock
            // 100, delays of 50, 20 and 20 give dues of 150, 120 and 120, stored as 120, 120, 150.
            const auto at = std::upper_bound(m_held.begin(), m_held.end(), due,
                                             [](qint64 time, const HeldReply& other) { return time < other.due; });
            m_held.insert(at, HeldReply{due, [held, send] { send(*held); }});
            return;
        }
        // With the server as context object, the timer's callback is dropped if the server is
        // destroyed first.
        QTimer::singleShot(reply.delayMs, this, [held, send] { send(*held); });
    });
    // A matched route that writes nothing hands an upgrade request to the WebSocket side;
    // a plain HTTP request to a stream path is told to upgrade.
    for (const char* path : {kMarketStreamPath, kAccountStreamPath, kSurveillanceStreamPath}) {
        m_http->route(QString::fromLatin1(path), [](const QHttpServerRequest& raw, QHttpServerResponder&& responder) {
            if (raw.value("upgrade").compare("websocket", Qt::CaseInsensitive) != 0)
                responder.write(QHttpServerResponder::StatusCode::UpgradeRequired);
        });
    }
    connect(m_http.get(), &QHttpServer::newWebSocketConnection, this, &SandboxServer::acceptSockets);
}

SandboxServer::~SandboxServer() {
    m_stalled.clear();
    m_held.clear();
    for (auto& list : m_sockets)
        for (QWebSocket* socket : list) {
            // Aborting can report the disconnection at once, and that slot removes the socket from
            // the very list being walked; cutting the connection first prevents it. The sockets
            // were released from their smart pointers in `acceptSockets`, so they are deleted
            // here.
            socket->disconnect(this);
            socket->abort();
            delete socket;
        }
}

// Port 0 lets the system choose a free one; `m_port` then holds the port actually bound, or 0
// after a failure.
bool SandboxServer::start(quint16 port) {
    m_port = m_http->listen(QHostAddress::LocalHost, port);
    if (m_port == 0) {
        qCWarning(lcSandbox, "could not listen on 127.0.0.1:%u", unsigned(port));
        return false;
    }
    return true;
}

// Takes over the previous server's port. Where the listening socket can be duplicated, the port
// never stops listening, so clients connecting during the change are not refused.
bool SandboxServer::startInPlaceOf(SandboxServer& previous) {
    const QList<QTcpServer*> listeners = previous.m_http->servers();
#ifdef Q_OS_UNIX
    // A second descriptor of the listening socket keeps it open, and listening, once the
    // previous server closes its own.
    if (listeners.size() == 1 && listeners.front()->isListening()) {
        const int descriptor = ::dup(int(listeners.front()->socketDescriptor()));
        if (descriptor >= 0) {
            auto listener = std::make_unique<QTcpServer>();
            if (listener->setSocketDescriptor(descriptor)) {
                // The old listener closes only once the new one has adopted the duplicate; a
                // failure before this point leaves it listening for the fallback below.
                listeners.front()->close();
                m_port = listener->serverPort();
                // The HTTP server takes ownership of the listener, hence the release.
                m_http->bind(listener.release());
                return true;
            }
            ::close(descriptor);
        }
    }
#endif
    // The fallback must close first, as the port can't be bound while the old listener holds it;
    // connections are refused in between.
    for (QTcpServer* listener : listeners)
        listener->close();
    return start(previous.port());
}

QUrl SandboxServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QUrl SandboxServer::socketUrl() const {
    return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(m_port));
}

// Going back to real time sends the replies still held by pushing the clock far ahead. The clock
// stays there, which does no harm because later due times are counted from its current value.
void SandboxServer::setManualReplyClock(bool manual) {
    m_manualClock = manual;
    if (!manual)
        advanceReplyClock(std::numeric_limits<int>::max());
}

// From clock 100 with replies due at 120, 120 and 150, advancing by 30 sends the first two and
// returns 2. The count includes replies whose client has gone, for which nothing is written.
int SandboxServer::advanceReplyClock(int ms) {
    m_clockNow += ms;
    int sent = 0;
    while (!m_held.isEmpty() && m_held.first().due <= m_clockNow) {
        // Taken off the list before sending, so the list is consistent should anything change it
        // during the send.
        const HeldReply next = m_held.takeFirst();
        next.send();
        ++sent;
    }
    return sent;
}

void SandboxServer::addRoute(const QString& method, const QString& pattern, SandboxHandler handler) {
    const QStringList segments = splitPath(pattern);
    for (Route& route : m_routes) {
        // Placeholder names count as part of the pattern: "/a/{id}" and "/a/{key}" are separate
        // routes, and the one registered first catches the requests of their method.
        if (route.method == method && route.segments == segments) {
            route.handler = std::move(handler);
            return;
        }
    }
    m_routes.append(Route{method, segments, std::move(handler)});
}

// The path is compared whole with the decoded request path, without placeholders. `times` counts
// down per use; zero or a negative number keeps the script until `clearScripts`.
void SandboxServer::script(const QString& method, const QString& path, SandboxReply reply, int times) {
    m_scripts.append(Script{method, path, std::move(reply), times});
}

void SandboxServer::clearScripts() {
    m_scripts.clear();
}

// In registration order, which is also the matching order, with patterns rebuilt from their
// segments and so normalised to one leading slash.
QList<SandboxRouteKey> SandboxServer::routeTable() const {
    QList<SandboxRouteKey> out;
    out.reserve(m_routes.size());
    for (const Route& route : m_routes)
        out.append(SandboxRouteKey{route.method, QLatin1Char('/') + route.segments.join(QLatin1Char('/'))});
    return out;
}

// Handling can nest when a slot or handler runs an event loop, so the signal goes out only on the
// change from 0 to 1 and, in the destructor, back to 0.
SandboxServer::Working::Working(SandboxServer& server) : m_server(server) {
    if (m_server.m_working++ == 0)
        Q_EMIT m_server.handling(true);
}

SandboxServer::Working::~Working() {
    if (--m_server.m_working == 0)
        Q_EMIT m_server.handling(false);
}

// Keeps two bounds: the number of requests, and the total bytes of reply bodies.
// `m_firstKeptReply` is the index of the oldest entry whose body is still held, and
// `m_capturedReplyBytes` the sum from there on.
void SandboxServer::capture(SandboxRequest request) {
    m_capturedReplyBytes += request.answeredBody.size();
    m_captured.append(std::move(request));
    if (m_captured.size() > m_capturedMost) {
        // Cuts down to half the limit, so that entries are not shifted on every request: with a
        // limit of 10, the eleventh removes 6 and leaves 5.
        const qsizetype gone = m_captured.size() - std::max<qsizetype>(1, m_capturedMost / 2);
        // Starts at the first kept body because earlier ones were already subtracted when they
        // were emptied.
        for (qsizetype i = m_firstKeptReply; i < gone; ++i)
            m_capturedReplyBytes -= m_captured.at(i).answeredBody.size();
        m_captured.remove(0, gone);
        // The index moves with the entries: 8 becomes 2 after removing 6, while 3 becomes 0.
        m_firstKeptReply = std::max<qsizetype>(0, m_firstKeptReply - gone);
    }
    // The oldest replies' bodies go first; the newest reply stays whatever its size.
    const qsizetype newest = m_captured.size() - 1;
    // With a limit of 100 bytes and bodies of 60, 30 and 50, the total of 140 drops the first and
    // leaves 80. The request itself stays listed, with an empty body.
    while (m_capturedReplyBytes > m_capturedReplyBytesMost && m_firstKeptReply < newest) {
        QByteArray& body = m_captured[m_firstKeptReply++].answeredBody;
        m_capturedReplyBytes -= body.size();
        body = QByteArray();
    }
}

void SandboxServer::clearCaptured() {
    m_captured.clear();
    m_capturedReplyBytes = 0;
    m_firstKeptReply = 0;
}

// New bounds take effect at the next capture. Zero reply bytes still leaves the newest body.
void SandboxServer::setCapturedBounds(qsizetype most, qsizetype replyBytes) {
    m_capturedMost = std::max<qsizetype>(1, most);
    m_capturedReplyBytesMost = std::max<qsizetype>(0, replyBytes);
}

QList<SandboxRequest> SandboxServer::captured(const QString& path) const {
    QList<SandboxRequest> out;
    for (const SandboxRequest& request : m_captured)
        if (request.path == path)
            out.append(request);
    return out;
}

// Scripts come ahead of the guard and the wrapper, so a scripted reply passes through neither.
// Among the routes, the first with matching path and method decides.
SandboxReply SandboxServer::dispatch(SandboxRequest& request) {
    for (qsizetype i = 0; i < m_scripts.size(); ++i) {
        Script& script = m_scripts[i];
        if (script.method != request.method || script.path != request.path)
            continue;
        // Copied first, because removing a used-up script invalidates the reference to it.
        SandboxReply reply = script.reply;
        if (script.remaining > 0 && --script.remaining == 0)
            m_scripts.removeAt(i);
        return reply;
    }

    const QStringList segments = splitPath(request.path);
    bool pathKnown = false;
    for (const Route& route : m_routes) {
        if (route.segments.size() != segments.size())
            continue;
        QHash<QString, QString> params;
        bool match = true;
        for (qsizetype i = 0; i < segments.size() && match; ++i) {
            const QString& want = route.segments[i];
            // "/x/{id}" against "/x/7" stores "7" under "id"; literal segments must match exactly,
            // case included.
            if (want.startsWith(u'{') && want.endsWith(u'}'))
                params.insert(want.mid(1, want.size() - 2), segments[i]);
            else
                match = want == segments[i];
        }
        if (!match)
            continue;
        // Remembered so that a known path asked with the wrong method ends in 405, and an unknown
        // one in 404.
        pathKnown = true;
        if (route.method != request.method)
            continue;
        // Set before the guard runs, so that it can judge by the placeholders' values. Guard and
        // wrapper also get the pattern, which is the same for all ids.
        request.params = params;
        if (m_guard) {
            if (std::optional<SandboxReply> refusal =
                    m_guard(request, route.method, QLatin1Char('/') + route.segments.join(QLatin1Char('/'))))
                return *refusal;
        }
        // The wrapper is handed the handler and gives the reply in its place.
        if (m_wrap)
            return m_wrap(request, route.method, QLatin1Char('/') + route.segments.join(QLatin1Char('/')),
                          route.handler);
        return route.handler(request);
    }
    if (pathKnown)
        return SandboxReply::error(405, QStringLiteral("Method not allowed."));
    return SandboxReply::error(404, QStringLiteral("Not found: %1").arg(request.path));
}

void SandboxServer::acceptSockets() {
    while (m_http->hasPendingWebSocketConnections()) {
        // Ownership passes from the smart pointer to this class: each path below either deletes
        // the socket later or files it in `m_sockets`.
        QWebSocket* socket = m_http->nextPendingWebSocketConnection().release();
        const QString path = socket->requestUrl().path();
        if (!isStreamPath(path)) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("unknown stream"));
            socket->deleteLater();
            continue;
        }
        // A client that went away during the opening handshake leaves a socket that is already
        // closed and never reports its disconnection.
        if (socket->state() != QAbstractSocket::ConnectedState) {
            socket->deleteLater();
            continue;
        }
        if (m_socketGuard && !m_socketGuard(path, *socket)) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Unauthorized"));
            socket->deleteLater();
            continue;
        }
        m_sockets[path].append(socket);
        connect(socket, &QWebSocket::textMessageReceived, this, [this, socket, path](const QString& text) {
            Q_EMIT socketTextReceived(path, text);
            // Looked up per message, so a handler set after the client connected still applies.
            if (auto handler = m_socketHandlers.value(path))
                handler(socket, text);
        });
        connect(socket, &QWebSocket::disconnected, this, [this, socket, path] {
            m_sockets[path].removeAll(socket);
            // Deleted later because the socket is still emitting its signal.
            socket->deleteLater();
        });
        // Comes last, so a slot that broadcasts on this path already reaches the new socket.
        Q_EMIT socketConnected(path);
    }
}

QList<QWebSocket*> SandboxServer::sockets(const QString& path) const {
    return m_sockets.value(path);
}

int SandboxServer::broadcast(const QString& path, const QJsonObject& message) {
    const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    // Walks a copy, since a disconnection reported during a send changes `m_sockets`. The count
    // returned is of sockets written to, not of messages received.
    const QList<QWebSocket*> list = m_sockets.value(path);
    for (QWebSocket* socket : list)
        socket->sendTextMessage(text);
    return int(list.size());
}

void SandboxServer::setSocketHandler(const QString& path, std::function<void(QWebSocket*, const QString&)> handler) {
    m_socketHandlers.insert(path, std::move(handler));
}

// Starts the closing handshake; a socket leaves `m_sockets` when its disconnection is reported,
// and counts in `broadcast` until then.
void SandboxServer::dropSockets(const QString& path) {
    const QList<QWebSocket*> list = m_sockets.value(path);
    for (QWebSocket* socket : list)
        socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("sandbox closed the stream"));
}

// Zero or less stops the pings. Calling again with another interval restarts the one timer,
// without connecting it twice. The ping is a JSON text message, not a WebSocket ping frame.
void SandboxServer::setKeepAlive(std::chrono::milliseconds interval) {
    if (interval.count() <= 0) {
        delete std::exchange(m_keepAlive, nullptr);
        return;
    }
    if (!m_keepAlive) {
        m_keepAlive = new QTimer(this);
        QObject::connect(m_keepAlive, &QTimer::timeout, this, [this] {
            const QJsonObject ping{{QStringLiteral("event"), QStringLiteral("ping")}};
            for (const char* path : {kMarketStreamPath, kAccountStreamPath, kSurveillanceStreamPath})
                broadcast(QString::fromLatin1(path), ping);
        });
    }
    m_keepAlive->start(interval);
}

// Goes through `dispatch` like other routes, so a script, guard or wrapper applies to it too.
void registerHealthRoutes(SandboxServer& server) {
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/health"), [](const SandboxRequest&) {
        return SandboxReply::ok(QJsonObject{{"status", "up"}, {"server", "brakenvale-sandbox"}});
    });
}

} // namespace brakenvale::sandbox
