#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>

namespace brakenvale {

// Uniformly drawn integer in [low, high], both ends included. Injected so that back-off jitter
// is reproducible under test.
using RandomSource = std::function<qint64(qint64 low, qint64 high)>;
RandomSource defaultRandomSource();

// Reconnect back-off: min(unit * 2^n, maxDelay) plus a jitter drawn from [0, jitterMax],
// where n is the attempt count clamped to 1..5 (2, 4, 8, 16, then 30 units).
struct BackoffPolicy {
    std::chrono::milliseconds unit{1000};
    std::chrono::milliseconds maxDelay{30000};
    std::chrono::milliseconds jitterMax{2000};
};

std::chrono::milliseconds backoffDelay(const BackoffPolicy& policy, qint64 attempts, const RandomSource& random);

// Every duration of a live connection. Defaults are the production values; tests shrink them.
struct WsTimings {
    std::chrono::milliseconds ping{15000};          // protocol ping; an unanswered one ends the socket
    std::chrono::milliseconds handshake{40000};     // opening handshake limit (worker side)
    std::chrono::milliseconds connection{30000};    // the TCP (and TLS) connection must stand within this
    std::chrono::milliseconds connectWait{45000};   // UI-side wait for "open", "lost" or "connect_failed"
    std::chrono::milliseconds workerStart{10000};   // the worker thread must report ready within this
    std::chrono::milliseconds closeWait{8000};      // disconnect waits this long for "closed"
    std::chrono::milliseconds teardown{2000};       // a closing socket is aborted after this
    BackoffPolicy backoff{};
};

// What a WSService is built with besides its name, URL and headers.
struct WsServiceOptions {
    WsTimings timings{};
    RandomSource random = defaultRandomSource();
};

// Queued messages while down, and symbols per subscription message.
inline constexpr qsizetype kWsQueueLimit = 2000;
inline constexpr qsizetype kWsSymbolsPerMessage = 50;

} // namespace brakenvale
