#include "core/network/api_transport.h"

#include "core/errors/app_exception.h"
#include "core/errors/tls_handshake_failure.h"
#include "core/utils/api_isolate_parser.h"
#include "core/utils/json_readers.h"
#include "core/utils/worker_pool.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <cstring>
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

// A request body that can be read once and never rewound. Qt's HTTP stack sends a request again
// on a fresh connection when the first closed without an answer, rewinding the body first; a
// request that acts must not be carried out twice, so its body refuses the rewind and the reply
// ends with ContentReSendError instead.
class OneShotBody : public QIODevice {
public:
    OneShotBody(QByteArray bytes, QObject* parent) : QIODevice(parent), m_bytes(std::move(bytes)) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_read + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_read >= m_bytes.size() && QIODevice::bytesAvailable() == 0; }

protected:
    qint64 readData(char* data, qint64 size) override {
        const qint64 n = std::min<qint64>(size, m_bytes.size() - m_read);
        if (n <= 0)
            return m_read >= m_bytes.size() ? -1 : 0;
        std::memcpy(data, m_bytes.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};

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
    bool takeSlice(QNetworkReply& reply) {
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
    static void takeFrom(QNetworkReply* reply, const std::shared_ptr<ArrivingBody>& body) {
        if (!body->takeSlice(*reply) || body->takingSoon)
            return;
        body->takingSoon = true;
        QTimer::singleShot(0, reply, [reply, body] {
            body->takingSoon = false;
            takeFrom(reply, body);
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

bool ApiTransport::brokenMidAnswer(QNetworkReply::NetworkError code) {
    using E = QNetworkReply::NetworkError;
    switch (code) {
    case E::RemoteHostClosedError:
    case E::TimeoutError:
    case E::OperationCanceledError:
    case E::TemporaryNetworkFailureError:
    case E::NetworkSessionFailedError:
    case E::ProxyConnectionClosedError:
    case E::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}

TransportFailureText ApiTransport::failureText(QNetworkReply::NetworkError code, const QString& errorString) {
    using E = QNetworkReply::NetworkError;
    static const QString tls = QStringLiteral("Secure connection could not be established.");
    static const QString connection = QStringLiteral("Could not connect to the server. Please check your network.");
    if (TlsHandshakeFailure::fromClientError(code, errorString))
        return {tls, ApiFailureLabel::tlsHandshake, true};
    switch (code) {
    case E::TimeoutError:
        return {QStringLiteral("Request timed out. Check your connection and try again."), ApiFailureLabel::timeout, true};
    case E::OperationCanceledError:
        // Nothing but the client's transfer time-out aborts a reply here (the overall timer's
        // abort is flagged before this point, and a layer that goes away reports cancelled).
        return {QStringLiteral("Request timed out. Check your connection and try again."), ApiFailureLabel::timeout, true};
    case E::ConnectionRefusedError:
        return {QStringLiteral("Connection refused. The server may be unreachable or not accepting connections."),
                ApiFailureLabel::connectionRefused, true};
    case E::TemporaryNetworkFailureError:
    case E::NetworkSessionFailedError:
        return {QStringLiteral("Network unreachable. Please check your connection."), ApiFailureLabel::connectionError,
                true};
    case E::UnknownNetworkError:
    case E::RemoteHostClosedError:
    case E::HostNotFoundError:
    case E::BackgroundRequestNotAllowedError:
    case E::TooManyRedirectsError:
    case E::InsecureRedirectError:
    case E::ProxyConnectionRefusedError:
    case E::ProxyConnectionClosedError:
    case E::ProxyNotFoundError:
    case E::ProxyTimeoutError:
    case E::ProxyAuthenticationRequiredError:
    case E::UnknownProxyError:
        // Qt reports an unreachable host or network as a network error whose text says so.
        if (errorString.contains(QLatin1String("unreachable"), Qt::CaseInsensitive))
            return {QStringLiteral("Network unreachable. Please check your connection."),
                    ApiFailureLabel::connectionError, true};
        return {connection, ApiFailureLabel::connectionError, true};
    case E::SslHandshakeFailedError:
        return {tls, ApiFailureLabel::tlsHandshake, true};
    case E::ContentReSendError:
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

    QNetworkRequest request{QUrl(attempt.url)};
    for (const auto& [key, value] : attempt.headers.entries())
        request.setRawHeader(key.toUtf8(), value.toUtf8());
    request.setTransferTimeout(int(attempt.transferTimeout.count()));
    request.setSslConfiguration(m_config.sslConfiguration());

    QNetworkReply* raw = nullptr;
    const QByteArray verb = attempt.method.toUtf8();
    if (actsOnServer(attempt.method)) {
        // A form goes as one body too: Qt's own multipart device rewinds, and Qt would send it
        // again on a fresh connection.
        QByteArray bytes;
        if (const auto* form = std::get_if<ApiFormData>(&attempt.body)) {
            const QByteArray boundary = multipartBoundary(*form);
            bytes = multipartBody(*form, boundary);
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              QByteArray("multipart/form-data; boundary=" + boundary));
        } else if (const auto* json = std::get_if<QJsonValue>(&attempt.body)) {
            bytes = bodyBytes(*json);
        }
        request.setHeader(QNetworkRequest::ContentLengthHeader, bytes.size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto* body = new OneShotBody(std::move(bytes), nullptr);
        raw = m_network->sendCustomRequest(request, verb, body);
        body->setParent(raw);
    } else if (const auto* json = std::get_if<QJsonValue>(&attempt.body)) {
        raw = m_network->sendCustomRequest(request, verb, bodyBytes(*json));
    } else {
        raw = m_network->sendCustomRequest(request, verb);
    }
    QPointer<QNetworkReply> reply(raw);
    // Shared with the connection: the reply may outlive this call when the call is dropped.
    auto arriving = std::make_shared<ArrivingBody>();
    QObject::connect(raw, &QIODevice::readyRead, raw, [raw, arriving] { ArrivingBody::takeFrom(raw, arriving); });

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

    if (!reply->isFinished())
        co_await qCoro(raw).waitForFinished();
    overall.stop();
    outcome.elapsedMs = stopwatch.elapsed();
    // What is still in the reply is taken a slice a turn; the reply may go meanwhile.
    while (reply && arriving->takeSlice(*reply)) {
        auto turn = nextTurn();
        co_await turn;
    }

    if (!reply) {
        outcome.end = TransportEnd::transport;
        outcome.label = ApiFailureLabel::cancelled;
        outcome.errorText = QStringLiteral("Request was cancelled.");
        outcome.response = madeUp(attempt.url, 0, errorBody(outcome.errorText));
        co_return outcome;
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(reply.data(),
                                                                  [](QNetworkReply* r) { r->deleteLater(); });

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (*overallFired) {
        outcome.end = TransportEnd::overallTimeout;
        outcome.label = ApiFailureLabel::timeout;
        outcome.errorText = kOverallTimeoutMessage;
        outcome.response = madeUp(attempt.url, 0, errorBody(kOverallTimeoutMessage));
        co_return outcome;
    }
    // A connection that broke after the head arrived leaves a status beside a body cut short: the
    // answer did not arrive, however its first line read.
    if (!status.isValid() || brokenMidAnswer(reply->error())) {
        const TransportFailureText text = failureText(reply->error(), reply->errorString());
        outcome.errorText = reply->errorString();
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
    response.statusCode = status.toInt();
    response.statusMessage = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    response.redirectTarget = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    for (const auto& [name, value] : reply->rawHeaderPairs())
        response.headers.set(QString::fromLatin1(name), QString::fromUtf8(value));
    owned.reset();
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
