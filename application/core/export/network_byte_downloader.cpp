#include "core/export/network_byte_downloader.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

namespace brakenvale {

QCoro::Task<ByteReply> NetworkByteDownloader::getBytes(QString url) {
    ByteReply reply = co_await getBytes(std::move(url), ByteDownloadWatch{});
    co_return reply;
}

QCoro::Task<ByteReply> NetworkByteDownloader::getBytes(QString url, ByteDownloadWatch watch) {
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(int(kTimeout.count()));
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
    if (!reply->isFinished())
        co_await reply.get();
    ByteReply out;
    out.cancelled = watch.cancel && watch.cancel->cancelled();
    if (watch.cancel)
        watch.cancel->onCancel({}); // the reply goes with this call
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!out.cancelled)
        out.body = reply->readAll();
    co_return out;
}

} // namespace brakenvale
