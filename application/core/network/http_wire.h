#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

namespace brakenvale::wire {

// How a request ended without a whole answer. The numbers are those of Qt's reply errors (the
// module holds them to it); a number this list does not name is passed on as it is.
enum class HttpError : int {
    none = 0,
    connectionRefused = 1,
    remoteHostClosed = 2,
    hostNotFound = 3,
    timeout = 4,
    operationCanceled = 5,
    sslHandshakeFailed = 6,
    temporaryNetworkFailure = 7,
    networkSessionFailed = 8,
    backgroundRequestNotAllowed = 9,
    tooManyRedirects = 10,
    insecureRedirect = 11,
    unknownNetwork = 99,
    proxyConnectionRefused = 101,
    proxyConnectionClosed = 102,
    proxyNotFound = 103,
    proxyTimeout = 104,
    proxyAuthenticationRequired = 105,
    unknownProxy = 199,
    contentAccessDenied = 201,
    contentOperationNotPermitted = 202,
    contentNotFound = 203,
    authenticationRequired = 204,
    contentReSend = 205,
    contentConflict = 206,
    contentGone = 207,
    unknownContent = 299,
    protocolUnknown = 301,
    protocolInvalidOperation = 302,
    protocolFailure = 399,
    internalServer = 401,
    operationNotImplemented = 402,
    serviceUnavailable = 403,
    unknownServer = 499,
};

using HttpHeaderList = QList<std::pair<QByteArray, QByteArray>>;

// One request as the program builds it.
struct HttpRequest {
    enum class Body {
        none,
        // `bodyBytes` as they are (Qt may send them again on a fresh connection).
        bytes,
        // `bodyBytes` read once and never rewound, with their length announced and nothing
        // buffered: when the connection closes before an answer, the reply ends with
        // `HttpError::contentReSend` rather than the request being carried out twice.
        oneShot,
    };

    QByteArray method{};
    QUrl url{};
    // Set in this order; a later one replaces an earlier one of the same name.
    HttpHeaderList headers{};
    Body body = Body::none;
    QByteArray bodyBytes{};
    // The longest time without progress; none takes the access's own.
    std::optional<int> transferTimeoutMs{};
    // When set, the peer is verified against the system's authorities and these (PEM, any
    // number of certificates); otherwise Qt's default configuration holds.
    std::optional<QByteArray> extraAuthoritiesPem{};
};

// What the answer's head said; `statusValid` is false when no status line arrived.
struct HttpHead {
    bool statusValid = false;
    int status = 0;
    QString reason{};
    QUrl redirectTarget{};
    HttpHeaderList headers{};
    std::optional<qint64> contentLength{};
};

// Told on the thread that made the exchange, from inside Qt's own signals; none is required.
// `gone` is told when the access ended the reply by going itself, before the reply finished.
struct HttpEvents {
    std::function<void()> readyRead{};
    std::function<void()> headReceived{};
    std::function<void(qint64, qint64)> downloadProgress{};
    std::function<void(qint64, qint64)> uploadProgress{};
    std::function<void()> finished{};
    std::function<void()> gone{};
};

// One request in flight. Its reply is read through `body()`, which is null once the reply has
// gone with its access. Destroying the exchange tells nothing more; a reply still running is let
// finish and goes then, a finished one once control is back in the event loop.
class HttpExchange {
public:
    virtual ~HttpExchange() = default;
    virtual QIODevice* body() = 0;
    virtual bool isFinished() const = 0;
    virtual bool isRunning() const = 0;
    virtual void abort() = 0;
    virtual HttpHead head() const = 0;
    virtual HttpError error() const = 0;
    virtual QString errorString() const = 0;
};

// One engine's access manager, its proxy chosen from the process environment for each request.
// Destroying it ends every reply it still holds.
class HttpAccess {
public:
    virtual ~HttpAccess() = default;
    virtual HttpExchange* send(HttpRequest request, HttpEvents events) = 0;
    // The QNetworkAccessManager itself, for tests that look at the replies in flight.
    virtual QObject* manager() = 0;
};

// What the program and the network module share for HTTP requests over one access manager per engine.
struct HttpFunctions {
    // A new access, owned by the caller; used on the thread that made it.
    HttpAccess* (*makeAccess)() = nullptr;
};

} // namespace brakenvale::wire
