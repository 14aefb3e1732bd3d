#include "core/export/network_byte_downloader.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace brakenvale {

QCoro::Task<ByteReply> NetworkByteDownloader::getBytes(QString url) {
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(int(kTimeout.count()));
    if (m_token) {
        const QString token = m_token();
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    }
    std::unique_ptr<QNetworkReply> reply(m_network.get(request));
    co_await reply.get();
    ByteReply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    co_return out;
}

} // namespace brakenvale
