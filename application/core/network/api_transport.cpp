#include "core/network/api_transport.h"

#include "core/errors/app_exception.h"
#include "core/errors/tls_handshake_failure.h"
#include "core/utils/api_isolate_parser.h"
#include "core/utils/json_readers.h"
#include "core/utils/worker_pool.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <utility>

namespace brakenvale {

namespace {

QByteArray bodyBytes(const QJsonValue& value) {
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return jsonScalarText(value).toUtf8();
}

// A form field's name or file name inside its quoted header parameter: a quote or a line break
// would end the parameter or the header, so they are written percent-encoded, as browsers do.
QByteArray quotedParameter(const QString& text) {
    QByteArray bytes = text.toUtf8();
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + bytes + '"';
}

// The form as one "multipart/form-data" body (RFC 7578) between `boundary` lines: fields first,
// then files, each as its own part.
QByteArray multipartBody(const ApiFormData& form, const QByteArray& boundary) {
    QByteArray body;
    const auto part = [&](const QByteArray& disposition, const QByteArray& contentType, const QByteArray& bytes) {
        body += "--" + boundary + "\r\nContent-Disposition: " + disposition + "\r\n";
        if (!contentType.isEmpty())
            body += "Content-Type: " + contentType + "\r\n";
        body += "\r\n" + bytes + "\r\n";
    };
    for (const auto& [name, value] : form.fields)
        part("form-data; name=" + quotedParameter(name), QByteArray(), value.toUtf8());
    for (const ApiFormFile& file : form.files)
        part("form-data; name=" + quotedParameter(file.field) + "; filename=" + quotedParameter(file.fileName),
             file.contentType.toUtf8(), file.bytes);
    body += "--" + boundary + "--\r\n";
    return body;
}

} // namespace

QByteArray ApiTransport::multipartBoundary(const ApiFormData& form) {
    QCryptographicHash content(QCryptographicHash::Sha256);
    const auto add = [&content](const QByteArray& part) {
        content.addData(QByteArray(QByteArray::number(part.size()) + ':'));
        content.addData(part);
    };
    for (const auto& [name, value] : form.fields) {
        add(name.toUtf8());
        add(value.toUtf8());
    }
    for (const ApiFormFile& file : form.files) {
        add(file.field.toUtf8());
        add(file.fileName.toUtf8());
        add(file.contentType.toUtf8());
        add(file.bytes);
    }
    const QByteArray digest = content.result();
    const auto inside = [&form](const QByteArray& boundary) {
        const auto has = [&boundary](const QByteArray& bytes) { return bytes.contains(boundary); };
        for (const auto& [name, value] : form.fields)
            if (has(name.toUtf8()) || has(value.toUtf8()))
                return true;
        for (const ApiFormFile& file : form.files)
            if (has(file.bytes) || has(file.fileName.toUtf8()) || has(file.field.toUtf8()))
                return true;
        return false;
    };
    // A part that holds the first candidate (a file that quotes its own form) moves on to the
    // next, still made from the content alone.
    for (quint32 round = 0;; ++round) {
        QCryptographicHash candidate(QCryptographicHash::Sha256);
        candidate.addData(digest);
        candidate.addData(QByteArray::number(round));
        const QByteArray boundary = "brakenvale-" + candidate.result().toHex().left(32);
        if (!inside(boundary))
            return boundary;
    }
}

namespace {

// A made-up response: status and data, and a request that holds only the URL.
ApiResponse madeUp(const QString& url, int status, QJsonValue data) {
    ApiResponse response;
    response.statusCode = status;
    response.data = std::move(data);
    response.request.url = url;
    return response;
}

QJsonObject errorBody(const QString& message) { return QJsonObject{{QStringLiteral("error"), message}}; }

// The body as it arrives, taken from the reply a slice at a time: the reply's own buffer never
// holds it whole, and no turn of the UI thread copies more than one slice (a broker's user tree is
// some 59 MB; reading it whole at the end held the thread for 40-60 ms). Qt signals readyRead once
// for all the data that came while the thread was busy, which may be most of a body, so what is
// left after a slice is taken on a later turn.
struct ArrivingBody {
    static constexpr qint64 kSlice = 1 << 20;

    QList<QByteArray> pieces;
    qsizetype size = 0;
    bool takingSoon = false;

    // Takes one slice; whether more is waiting. An aborted reply is closed and still counts what
    // it held, which it no longer gives: nothing is waiting there.
    bool takeSlice(QIODevice& reply) {
        const qint64 available = reply.isOpen() ? reply.bytesAvailable() : 0;
        if (available <= 0)
            return false;
        QByteArray piece = reply.read(std::min(available, kSlice));
        if (piece.isEmpty())
            return false;
        size += piece.size();
        pieces.append(std::move(piece));
        return reply.bytesAvailable() > 0;
    }

    // Takes a slice now and the rest a slice a turn.
    static void takeFrom(HttpCall* call, const std::shared_ptr<ArrivingBody>& body) {
        QIODevice* reply = call->body();
        if (!reply || !body->takeSlice(*reply) || body->takingSoon)
            return;
        body->takingSoon = true;
        QTimer::singleShot(0, call, [call, body] {
            body->takingSoon = false;
            takeFrom(call, body);
        });
    }
};

// Lets the event loop turn once.
QCoro::Task<> nextTurn() {
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await turn;
}

// The pieces as one array: joined on a worker when they are large, where they are also let go of.
QCoro::Task<QByteArray> joinedBody(QList<QByteArray> pieces, qsizetype size) {
    if (size < ApiIsolateParser::kBackgroundThreshold)
        co_return ApiIsolateParser::joined(pieces);
    QFuture<QByteArray> future =
        QtConcurrent::run(workerPool(), [pieces = std::move(pieces)] { return ApiIsolateParser::joined(pieces); });
    auto finished = qCoro(future).waitForFinished();
    co_await finished;
    co_return future.takeResult();
}

} // namespace

bool ApiTransport::brokenMidAnswer(wire::HttpError code) {
    using E = wire::HttpError;
    switch (code) {
    case E::remoteHostClosed:
    case E::timeout:
    case E::operationCanceled:
    case E::temporaryNetworkFailure:
    case E::networkSessionFailed:
    case E::proxyConnectionClosed:
    case E::unknownNetwork:
        return true;
    default:
        return false;
    }
}

TransportFailureText ApiTransport::failureText(wire::HttpError code, const QString& errorString) {
    using E = wire::HttpError;
    static const QString tls = QStringLiteral("Secure connection could not be established.");
    static const QString connection = QStringLiteral("Could not connect to the server. Please check your network.");
    if (TlsHandshakeFailure::fromClientError(code == E::sslHandshakeFailed, errorString))
        return {tls, ApiFailureLabel::tlsHandshake, true};
    switch (code) {
    case E::timeout:
        return {QStringLiteral("Request timed out. Check your connection and try again."), ApiFailureLabel::timeout, true};
    case E::operationCanceled:
        // Nothing but the client's transfer time-out aborts a reply here (the overall timer's
        // abort is flagged before this point, and a layer that goes away reports cancelled).
        return {QStringLiteral("Request timed out. Check your connection and try again."), ApiFailureLabel::timeout, true};
    case E::connectionRefused:
        return {QStringLiteral("Connection refused. The server may be unreachable or not accepting connections."),
                ApiFailureLabel::connectionRefused, true};
    case E::temporaryNetworkFailure:
    case E::networkSessionFailed:
        return {QStringLiteral("Network unreachable. Please check your connection."), ApiFailureLabel::connectionError,
                true};
    case E::unknownNetwork:
    case E::remoteHostClosed:
    case E::hostNotFound:
    case E::backgroundRequestNotAllowed:
    case E::tooManyRedirects:
    case E::insecureRedirect:
    case E::proxyConnectionRefused:
    case E::proxyConnectionClosed:
    case E::proxyNotFound:
    case E::proxyTimeout:
    case E::proxyAuthenticationRequired:
    case E::unknownProxy:
        // Qt reports an unreachable host or network as a network error whose text says so.
        if (errorString.contains(QLatin1String("unreachable"), Qt::CaseInsensitive))
            return {QStringLiteral("Network unreachable. Please check your connection."),
                    ApiFailureLabel::connectionError, true};
        return {connection, ApiFailureLabel::connectionError, true};
    case E::sslHandshakeFailed:
        return {tls, ApiFailureLabel::tlsHandshake, true};
    case E::contentReSend:
        // The connection closed before an answer and the request may not be sent twice.
        return {connection, ApiFailureLabel::connectionError, true};
    default:
        return {kUnknownClientError, ApiFailureLabel::error, false};
    }
}

bool ApiTransport::actsOnServer(const QString& method) {
    return method != u"GET" && method != u"HEAD" && method != u"OPTIONS";
}

QCoro::Task<TransportOutcome> ApiTransport::send(Attempt attempt) const {
    TransportOutcome outcome;
    QElapsedTimer stopwatch;
    stopwatch.start();
    outcome.response.request = ApiRequestOptions{attempt.method, attempt.url, attempt.headers, attempt.body};

    if (!m_network) {
        outcome.end = TransportEnd::transport;
        outcome.label = ApiFailureLabel::cancelled;
        outcome.errorText = QStringLiteral("Request was cancelled.");
        outcome.response = madeUp(attempt.url, 0, errorBody(outcome.errorText));
        co_return outcome;
    }

    wire::HttpRequest request;
    request.method = attempt.method.toUtf8();
    request.url = QUrl(attempt.url);
    for (const auto& [key, value] : attempt.headers.entries())
        request.headers.append({key.toUtf8(), value.toUtf8()});
    request.transferTimeoutMs = int(attempt.transferTimeout.count());
    request.extraAuthoritiesPem = m_config.extraCaCertificates;
    if (actsOnServer(attempt.method)) {
        // A form goes as one body too: Qt's own multipart device rewinds, and Qt would send it
        // again on a fresh connection.
        if (const auto* form = std::get_if<ApiFormData>(&attempt.body)) {
            const QByteArray boundary = multipartBoundary(*form);
            request.bodyBytes = multipartBody(*form, boundary);
            request.headers.append({"Content-Type", "multipart/form-data; boundary=" + boundary});
        } else if (const auto* json = std::get_if<QJsonValue>(&attempt.body)) {
            request.bodyBytes = bodyBytes(*json);
        }
        request.body = wire::HttpRequest::Body::oneShot;
    } else if (const auto* json = std::get_if<QJsonValue>(&attempt.body)) {
        request.bodyBytes = bodyBytes(*json);
        request.body = wire::HttpRequest::Body::bytes;
    }

    HttpCallHandle call = m_network->start(std::move(request));
    if (!call) {
        outcome.end = TransportEnd::transport;
        outcome.label = ApiFailureLabel::connectionError;
        outcome.errorText = httpUnavailableText(m_network->failure());
        outcome.response = madeUp(attempt.url, 0, errorBody(outcome.errorText));
        co_return outcome;
    }
    HttpCall* const raw = call.get();
    // Shared with the connection's timer: a slice may be taken on a later turn.
    auto arriving = std::make_shared<ArrivingBody>();
    QObject::connect(raw, &HttpCall::readyRead, raw, [raw, arriving] { ArrivingBody::takeFrom(raw, arriving); });

    // Our own overall limit: the flag tells its abort apart from the client's own time-out.
    auto overallFired = std::make_shared<bool>(false);
    QTimer overall;
    overall.setSingleShot(true);
    if (attempt.overallTimeout) {
        QObject::connect(&overall, &QTimer::timeout, raw, [raw, overallFired] {
            *overallFired = true;
            raw->abort();
        });
        overall.start(*attempt.overallTimeout);
    }

    if (!raw->isFinished()) {
        auto finished = qCoro(raw, &HttpCall::done);
        co_await finished;
    }
    overall.stop();
    outcome.elapsedMs = stopwatch.elapsed();
    // What is still in the reply is taken a slice a turn; the reply may go meanwhile.
    while (raw->body() && arriving->takeSlice(*raw->body())) {
        auto turn = nextTurn();
        co_await turn;
    }

    if (!raw->body()) {
        outcome.end = TransportEnd::transport;
        outcome.label = ApiFailureLabel::cancelled;
        outcome.errorText = QStringLiteral("Request was cancelled.");
        outcome.response = madeUp(attempt.url, 0, errorBody(outcome.errorText));
        co_return outcome;
    }

    const wire::HttpHead head = raw->head();
    if (*overallFired) {
        outcome.end = TransportEnd::overallTimeout;
        outcome.label = ApiFailureLabel::timeout;
        outcome.errorText = kOverallTimeoutMessage;
        outcome.response = madeUp(attempt.url, 0, errorBody(kOverallTimeoutMessage));
        co_return outcome;
    }
    // A connection that broke after the head arrived leaves a status beside a body cut short: the
    // answer did not arrive, however its first line read.
    if (!head.statusValid || brokenMidAnswer(raw->error())) {
        const TransportFailureText text = failureText(raw->error(), raw->errorString());
        outcome.errorText = raw->errorString();
        outcome.label = text.label;
        if (text.noAnswer) {
            outcome.end = TransportEnd::transport;
            outcome.response = madeUp(attempt.url, 0, errorBody(text.message));
        } else {
            outcome.end = TransportEnd::clientError;
            outcome.response = madeUp(attempt.url, 500, text.message);
        }
        co_return outcome;
    }

    ApiResponse& response = outcome.response;
    response.statusCode = head.status;
    response.statusMessage = head.reason;
    response.redirectTarget = head.redirectTarget;
    for (const auto& [name, value] : head.headers)
        response.headers.set(QString::fromLatin1(name), QString::fromUtf8(value));
    call.reset();
    QList<QByteArray> pieces = std::exchange(arriving->pieces, {});

    if (attempt.mode == BodyMode::bytes) {
        auto joining = joinedBody(std::move(pieces), arriving->size);
        response.bytes = co_await joining;
        co_return outcome;
    }
    if (attempt.mode == BodyMode::undecodedWhenOk && response.status() == 200) {
        response.bodyPieces = std::move(pieces);
        co_return outcome;
    }
    try {
        // The pieces as they came: the decoder joins and decodes a large body on a worker, so
        // the UI thread neither copies nor converts it.
        auto decoding = ApiIsolateParser::decodeResponseBody(std::move(pieces));
        response.data = co_await decoding;
    } catch (const FormatException& error) {
        outcome.end = TransportEnd::format;
        outcome.label = ApiFailureLabel::error;
        outcome.errorText = error.message();
        const ApiRequestOptions sent = response.request;
        outcome.response = madeUp(attempt.url, 500, QString(QStringLiteral("Internal error: ") + error.message()));
        outcome.response.request = sent;
    }
    co_return outcome;
}

} // namespace brakenvale
