#include "core/export/network_byte_downloader.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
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

QString byteDownloadFailureWords(int networkError, bool idleTimedOut) {
    if (idleTimedOut || networkError == QNetworkReply::TimeoutError)
        return QStringLiteral("Request timed out. Check your connection and try again.");
    switch (networkError) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Connection refused. The server may be unreachable or not accepting connections.");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("The server closed the connection before the export arrived. Try again.");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("The server could not be found. Check your connection and try again.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("A secure connection to the server could not be made.");
    default:
        return QStringLiteral("The export did not arrive: the connection to the server failed. Try again.");
    }
}

QCoro::Task<ByteReply> NetworkByteDownloader::getBytes(QString url) {
    ByteReply reply = co_await getBytes(std::move(url), ByteDownloadWatch{});
    co_return reply;
}

QCoro::Task<ByteReply> NetworkByteDownloader::getBytes(QString url, ByteDownloadWatch watch) {
    QNetworkRequest request{QUrl(url)};
    // The idle watch below is the only time-out: a request's 0 would take the manager's own.
    request.setTransferTimeout(std::numeric_limits<int>::max());
    if (m_token) {
        const QString token = m_token();
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    }
    // The reply goes once control is back in the event loop: an abort finishes it from inside
    // its own call, and this coroutine resumes there.
    const auto later = [](QNetworkReply* r) { r->deleteLater(); };
    std::unique_ptr<QNetworkReply, decltype(later)> reply(m_network.get(request), later);
    if (watch.progress)
        QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                         [progress = watch.progress](qint64 received, qint64 total) { progress(received, total); });
    if (watch.cancel)
        watch.cancel->onCancel([guard = QPointer<QNetworkReply>(reply.get())] {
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
    QObject::connect(&idle, &QTimer::timeout, reply.get(),
                     [&idleTimedOut, guard = QPointer<QNetworkReply>(reply.get())] {
                         if (guard && guard->isRunning()) {
                             idleTimedOut = true;
                             guard->abort();
                         }
                     });
    const auto alive = [&idle] { idle.start(); };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &idle, alive);
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &idle, alive); // progress is told at most every 100 ms
    // The body is taken as it comes, into one buffer of the announced length: a broker-sized
    // document is tens of megabytes, and read whole at the end its copy out of the reply's
    // chunks held the UI thread for tens of milliseconds in one go.
    QByteArray body;
    QNetworkReply* const receiving = reply.get();
    const auto take = [&body, receiving] {
        const qint64 ready = receiving->bytesAvailable();
        if (ready <= 0)
            return;
        const qsizetype at = body.size();
        body.resize(at + qsizetype(ready));
        const qint64 got = receiving->read(body.data() + at, ready);
        body.resize(at + qsizetype(std::max<qint64>(0, got)));
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &idle, [&body, receiving] {
        bool known = false;
        const qlonglong length = receiving->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > body.size() && length <= kMostReservedBytes)
            body.reserve(qsizetype(length));
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &idle, take);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &idle, alive);
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &idle, alive);
    if (!reply->isFinished()) {
        idle.start();
        co_await reply.get();
    }
    idle.stop();
    ByteReply out;
    out.cancelled = watch.cancel && watch.cancel->cancelled();
    if (watch.cancel)
        watch.cancel->onCancel({}); // the reply goes with this call
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A reply cut short by the transport (the idle limit, a dropped connection) got no answer,
    // whatever status its headers carried: only the server's own refusals keep their status.
    const int error = int(reply->error());
    if (!out.cancelled &&
        (idleTimedOut || (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)))
        out.status = 0;
    if (!out.cancelled) {
        take();
        out.body = std::move(body);
    }
    if (out.status == 0 && !out.cancelled)
        out.body = QJsonDocument(QJsonObject{{QStringLiteral("error"),
                                              byteDownloadFailureWords(int(reply->error()), idleTimedOut)}})
                       .toJson(QJsonDocument::Compact);
    co_return out;
}

} // namespace brakenvale
