#pragma once

#include "core/export/byte_downloader.h"
#include "core/network/http_network.h"

#include <chrono>
#include <functional>

namespace brakenvale {

// A ByteDownloader over an engine's HTTP access: bearer token from `token` when it gives one.
// A download has no total deadline: a server renders a large document before its first byte and
// a long one arrives over minutes. It is given up only once `idleLimit` passes with nothing from
// the server (no headers, no bytes), the limit counted afresh from each sign of progress.
// Transport failures come back as status 0 whose body holds the failure in words under "error".
// A stand-in until the request layer's byte download (with its token refresh) takes its place.
class NetworkByteDownloader final : public ByteDownloader {
public:
    static constexpr std::chrono::milliseconds kIdleLimit{120000};

    NetworkByteDownloader(HttpNetwork& network, std::function<QString()> token = {},
                          std::chrono::milliseconds idleLimit = kIdleLimit)
        : m_network(network), m_token(std::move(token)), m_idleLimit(idleLimit) {}

    QCoro::Task<ByteReply> getBytes(QString url) override;
    QCoro::Task<ByteReply> getBytes(QString url, ByteDownloadWatch watch) override;

private:
    HttpNetwork& m_network;
    std::function<QString()> m_token;
    std::chrono::milliseconds m_idleLimit;
};

// The words of a download that ended without an answer: "error" of a status-0 reply's body.
QString byteDownloadFailureWords(wire::HttpError networkError, bool idleTimedOut);

} // namespace brakenvale
