#include "core/export/network_byte_downloader.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <memory>

namespace brakenvale {

namespace {

// The most room made ahead for a body from its announced length: a larger one still arrives
// whole, grown as it comes.
constexpr qlonglong kMostReservedBytes = qlonglong(1) << 28;

} // namespace

QString byteDownloadFailureWords(wire::HttpError networkError, bool idleTimedOut) {
    using E = wire::HttpError;
    if (idleTimedOut || networkError == E::timeout)
        return QStringLiteral("Request timed out. Check your connection and try again.");
    switch (networkError) {
    case E::connectionRefused:
        return QStringLiteral("Connection refused. The server may be unreachable or not accepting connections.");
    case E::remoteHostClosed:
        return QStringLiteral("The server closed the connection before the export arrived. Try again.");
    case E::hostNotFound:
        return QStringLiteral("The server could not be found. Check your connection and try again.");
    case E::sslHandshakeFailed:
        return QStringLiteral("A secure connection to the server could not be made.");
    default:
        return QStringLiteral("The export did not arrive: the connection to the server failed. Try again.");
    }
}

QCoro::Task<ByteReply> NetworkByteDownloader::getBytes(QString url) {
    ByteReply reply = co_await getBytes(std::move(url), ByteDownloadWatch{});
    co_return reply;
}

namespace {

QByteArray failureBody(const QString& words) {
    return QJsonDocument(QJsonObject{{QStringLiteral("error"), words}}).toJson(QJsonDocument::Compact);
}

} // namespace

QCoro::Task<ByteReply> NetworkByteDownloader::getBytes(QString url, ByteDownloadWatch watch) {
    wire::HttpRequest request;
    request.method = "GET";
    request.url = QUrl(url);
    // The idle watch below is the only time-out: a request's 0 would take the manager's own.
    request.transferTimeoutMs = std::numeric_limits<int>::max();
    if (m_token) {
        const QString token = m_token();
        if (!token.isEmpty())
            request.headers.append({"Authorization", "Bearer " + token.toUtf8()});
    }
    // The reply goes once control is back in the event loop: an abort finishes it from inside
    // its own call, and this coroutine resumes there.
    HttpCallHandle reply = m_network.start(std::move(request));
    if (!reply) {
        ByteReply out;
        out.body = failureBody(httpUnavailableText(m_network.failure()));
        co_return out;
    }
    if (watch.progress)
        QObject::connect(reply.get(), &HttpCall::downloadProgress, reply.get(),
                         [progress = watch.progress](qint64 received, qint64 total) { progress(received, total); });
    if (watch.cancel)
        watch.cancel->onCancel([guard = QPointer<HttpCall>(reply.get())] {
            // Not from inside the press that cancels: the reply ends on the next turn.
            if (guard)
                QMetaObject::invokeMethod(
                    guard.data(),
                    [guard] {
                        if (guard && guard->isRunning())
                            guard->abort();
                    },
                    Qt::QueuedConnection);
        });
    // Given up only after the idle limit with nothing from the server; each sign of progress
    // counts it afresh.
    bool idleTimedOut = false;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(m_idleLimit);
    QObject::connect(&idle, &QTimer::timeout, reply.get(), [&idleTimedOut, guard = QPointer<HttpCall>(reply.get())] {
        if (guard && guard->isRunning()) {
            idleTimedOut = true;
            guard->abort();
        }
    });
    const auto alive = [&idle] { idle.start(); };
    QObject::connect(reply.get(), &HttpCall::headReceived, &idle, alive);
    QObject::connect(reply.get(), &HttpCall::readyRead, &idle, alive); // progress is told at most every 100 ms
    // The body is taken as it comes, into one buffer of the announced length: a broker-sized
    // document is tens of megabytes, and read whole at the end its copy out of the reply's
    // chunks held the UI thread for tens of milliseconds in one go.
    QByteArray body;
    HttpCall* const receiving = reply.get();
    const auto take = [&body, receiving] {
        QIODevice* device = receiving->body();
        const qint64 ready = device ? device->bytesAvailable() : 0;
        if (ready <= 0)
            return;
        const qsizetype at = body.size();
        body.resize(at + qsizetype(ready));
        const qint64 got = device->read(body.data() + at, ready);
        body.resize(at + qsizetype(std::max<qint64>(0, got)));
    };
    QObject::connect(reply.get(), &HttpCall::headReceived, &idle, [&body, receiving] {
        const std::optional<qint64> length = receiving->head().contentLength;
        if (length && *length > body.size() && *length <= kMostReservedBytes)
            body.reserve(qsizetype(*length));
    });
    QObject::connect(reply.get(), &HttpCall::readyRead, &idle, take);
    QObject::connect(reply.get(), &HttpCall::downloadProgress, &idle, alive);
    QObject::connect(reply.get(), &HttpCall::uploadProgress, &idle, alive);
    if (!reply->isFinished()) {
        idle.start();
        auto finished = qCoro(reply.get(), &HttpCall::done);
        co_await finished;
    }
    idle.stop();
    ByteReply out;
    out.cancelled = watch.cancel && watch.cancel->cancelled();
    if (watch.cancel)
        watch.cancel->onCancel({}); // the reply goes with this call
    out.status = reply->head().status;
    // A reply cut short by the transport (the idle limit, a dropped connection) got no answer,
    // whatever status its headers carried: only the server's own refusals keep their status.
    const int error = int(reply->error());
    if (!out.cancelled &&
        (idleTimedOut || (error > int(wire::HttpError::none) && error < int(wire::HttpError::contentAccessDenied))))
        out.status = 0;
    if (!out.cancelled) {
        take();
        out.body = std::move(body);
    }
    if (out.status == 0 && !out.cancelled)
        out.body = failureBody(byteDownloadFailureWords(reply->error(), idleTimedOut));
    co_return out;
}

} // namespace brakenvale
