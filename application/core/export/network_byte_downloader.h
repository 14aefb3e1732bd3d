#pragma once

#include "core/export/byte_downloader.h"

#include <QNetworkAccessManager>

#include <chrono>
#include <functional>

namespace brakenvale {

// A ByteDownloader over a QNetworkAccessManager: bearer token from `token` when it gives one,
// 20 s transfer time-out, transport failures as status 0 with whatever body arrived. A stand-in
// until the request layer's byte download (with its token refresh) takes its place.
class NetworkByteDownloader final : public ByteDownloader {
public:
    static constexpr std::chrono::milliseconds kTimeout{20000};

    NetworkByteDownloader(QNetworkAccessManager& network, std::function<QString()> token = {})
        : m_network(network), m_token(std::move(token)) {}

    QCoro::Task<ByteReply> getBytes(QString url) override;
    QCoro::Task<ByteReply> getBytes(QString url, ByteDownloadWatch watch) override;

private:
    QNetworkAccessManager& m_network;
    std::function<QString()> m_token;
};

} // namespace brakenvale
