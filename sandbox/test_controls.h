#pragma once

#include "sandbox/sandbox_server.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

namespace brakenvale::sandbox {

// What a scripted reply carries.
enum class TestBody { json, text, html, invalidJson, empty };

// Per-route controls for tests of the client's request layer: any status with any kind of body,
// delays, stalls, a 401 that lasts until the client refreshes its token, large bodies, byte
// downloads; what was sent is in the server's capture. Works on one server, which must outlive it.
class TestControls {
public:
    static constexpr auto kRefreshPath = "/api/v1/auth/refresh";

    explicit TestControls(SandboxServer& server) : m_server(server) {}

    // A reply of `status` whose body is of `kind`; `content` replaces the default body of that
    // kind (a small JSON object, "plain text", an HTML page, "{not json", nothing).
    static SandboxReply reply(int status, TestBody kind, QByteArray content = {});

    // The next `times` requests (times < 0: all) for method and exact path get the reply.
    void answer(const QString& method, const QString& path, int status, TestBody kind, QByteArray content = {},
                int times = -1);
    // The reply, `delayMs` late.
    void delay(const QString& method, const QString& path, int delayMs, SandboxReply reply, int times = -1);
    // Accepts the request and never answers.
    void stall(const QString& method, const QString& path, int times = -1);
    // 401 until a refresh request has reached the server after this call, then 200 with `data`.
    void unauthorizedUntilRefresh(const QString& method, const QString& path,
                                  QJsonValue data = QJsonValue(QStringLiteral("ok")));
    // 410 with the server's envelope.
    void gone(const QString& method, const QString& path, int times = -1);
    // A JSON list of strings whose text has at least `characters` characters.
    void largeBody(const QString& method, const QString& path, int characters = 300'000);
    // The bytes as they are, as an octet stream.
    void download(const QString& method, const QString& path, QByteArray bytes, int status = 200);
    // A successful refresh reply with these tokens (the default route issues sandbox tokens).
    void refreshReply(const QString& accessToken, const QString& refreshToken, int times = -1);

    int refreshRequestCount() const { return int(m_server.captured(QLatin1String(kRefreshPath)).size()); }
    QList<SandboxRequest> captured(const QString& path) const { return m_server.captured(path); }

    // A loopback port that nothing listens on, for the refused-connection case.
    static quint16 closedPort();

private:
    SandboxServer& m_server;
};

} // namespace brakenvale::sandbox
