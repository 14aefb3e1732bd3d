/*
 * Builders shared by the socket tests, giving real services and connections with short waits and
 * repeatable random numbers. makeService combines them: fastTimings for the waits, seededRandom
 * for the random source and standardHeaders for the request headers. streamUrl supplies the
 * address of one stream on the sandbox server.
 */
#pragma once

#include "core/socket/socket_manager.h"
#include "core/ws_service/ws_service.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"

#include <QUrl>

#include <memory>
#include <random>

namespace brakenvale::test {

// Durations of a live connection shrunk so that tests run in milliseconds.
inline WsTimings fastTimings() {
    WsTimings timings;
    timings.ping = std::chrono::milliseconds(2000);
    timings.handshake = std::chrono::milliseconds(2000);
    timings.connectWait = std::chrono::milliseconds(3000);
    timings.workerStart = std::chrono::milliseconds(3000);
    timings.closeWait = std::chrono::milliseconds(1000);
    timings.teardown = std::chrono::milliseconds(200);
    // With no value above 20 ms, retries fit well inside the limits of 300 ms and more within
    // which tests expect a socket back.
    timings.backoff =
        BackoffPolicy{std::chrono::milliseconds(1), std::chrono::milliseconds(20), std::chrono::milliseconds(2)};
    return timings;
}

// Both ends of the range are included, and low must not be above high, as the distribution
// requires. The same seed gives the same sequence in each run.
inline RandomSource seededRandom(unsigned seed = 7) {
    // Shared, so that copies of the returned function go on with one sequence and do not each
    // repeat it from the start.
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine](qint64 low, qint64 high) { return std::uniform_int_distribution<qint64>(low, high)(*engine); };
}

// The standard headers as the request layer builds them for a signed-in session: the sandbox's
// streams open only to a live token (the administrator's, issued for the test).
inline QCoro::Task<WsHeaders> standardHeaders() {
    // Relies on the sandbox having an account named admin.
    co_return WsHeaders{
        {QStringLiteral("content-type"), QStringLiteral("application/json")},
        {QStringLiteral("Accept"), QStringLiteral("application/json")},
        {QStringLiteral("deviceType"), QStringLiteral("windows")},
        {QStringLiteral("version"), QStringLiteral("1.4")},
        {QStringLiteral("deviceId"), QString()},
        {QStringLiteral("deviceToken"), QStringLiteral("xxxx")},
        {QStringLiteral("Authorization"),
         QStringLiteral("Bearer ") +
             sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName(QStringLiteral("admin")))}};
}

inline std::unique_ptr<WSService> makeService(const QString& name, const QUrl& url) {
    // Each service gets its own engine, so the draws of one do not shift the sequence of another.
    WsServiceOptions options;
    options.timings = fastTimings();
    options.random = seededRandom();
    return std::make_unique<WSService>(
        name, [url] { return url; }, [] { return standardHeaders(); }, options);
}

inline QUrl streamUrl(const sandbox::SandboxServer& server, const char* path) {
    QUrl url = server.socketUrl();
    url.setPath(QString::fromLatin1(path));
    return url;
}

inline ManagedConnectionOptions fastConnectionOptions() {
    ManagedConnectionOptions options;
    // Stale limits of 60 and 150 ms, as the tests use them, span several looks of the watchdog.
    options.watchdogInterval = std::chrono::milliseconds(20);
    options.backoff = fastTimings().backoff;
    options.random = seededRandom(11);
    return options;
}

} // namespace brakenvale::test
