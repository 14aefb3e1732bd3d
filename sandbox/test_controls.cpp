/*
 * Arms routes of one SandboxServer so that a test's request meets a chosen status, body, delay or
 * stall. The arming methods build a SandboxReply and hand it to the server's script(), except
 * unauthorizedUntilRefresh, which adds a route that decides at request time from what the server
 * has captured. The object keeps no state beyond its reference to the server.
 */
#include "sandbox/test_controls.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>

namespace brakenvale::sandbox {

// The default body stands in for null content only, so a non-null QByteArray of length zero goes
// out as an empty body with the kind's own content type. The kind `empty` ignores `content`
// altogether.
SandboxReply TestControls::reply(int status, TestBody kind, QByteArray content) {
    SandboxReply out;
    out.status = status;
    switch (kind) {
    case TestBody::json:
        out.body = content.isNull() ? QByteArrayLiteral("{\"success\":false,\"message\":\"scripted\"}") : content;
        out.contentType = "application/json";
        break;
    case TestBody::text:
        out.body = content.isNull() ? QByteArrayLiteral("plain text") : content;
        out.contentType = "text/plain";
        break;
    case TestBody::html:
        out.body = content.isNull() ? QByteArrayLiteral("<html><body><h1>Not Found</h1></body></html>") : content;
        out.contentType = "text/html";
        break;
    case TestBody::invalidJson:
        out.body = content.isNull() ? QByteArrayLiteral("{not json") : content;
        out.contentType = "application/json";
        break;
    case TestBody::empty:
        out.body.clear();
        out.contentType = "text/plain";
        break;
    }
    return out;
}

void TestControls::answer(const QString& method, const QString& path, int status, TestBody kind, QByteArray content,
                          int times) {
    m_server.script(method, path, reply(status, kind, std::move(content)), times);
}

void TestControls::delay(const QString& method, const QString& path, int delayMs, SandboxReply reply, int times) {
    reply.delayMs = delayMs;
    m_server.script(method, path, std::move(reply), times);
}

void TestControls::stall(const QString& method, const QString& path, int times) {
    SandboxReply reply;
    reply.stall = true;
    m_server.script(method, path, std::move(reply), times);
}

void TestControls::unauthorizedUntilRefresh(const QString& method, const QString& path, QJsonValue data) {
    // Counting from the moment of arming keeps earlier refreshes from unlocking the route: with 2
    // already captured, the answer stays 401 until the third arrives. The lambda captures the
    // server pointer and the count by value, since it runs after this method has returned.
    const int armedAt = refreshRequestCount();
    SandboxServer* server = &m_server;
    m_server.addRoute(method, path, [server, armedAt, data](const SandboxRequest&) {
        if (server->captured(QLatin1String(kRefreshPath)).size() > armedAt)
            return SandboxReply::ok(data);
        return SandboxReply::error(401, QStringLiteral("Token expired."));
    });
}

void TestControls::gone(const QString& method, const QString& path, int times) {
    m_server.script(method, path, SandboxReply::error(410, QStringLiteral("Session gone.")), times);
}

void TestControls::largeBody(const QString& method, const QString& path, int characters) {
    QJsonArray items;
    // Starts at 2 for the list's brackets; an item adds 3 for its quotes and comma. Item 0 has 33
    // characters, so it takes the count from 2 to 38.
    qsizetype size = 2;
    for (int i = 0; size < characters; ++i) {
        const QString item = QStringLiteral("item-%1-abcdefghijklmnopqrstuvwxyz").arg(i);
        items.append(item);
        size += item.size() + 3;
    }
    m_server.script(method, path, SandboxReply::json(items));
}

void TestControls::download(const QString& method, const QString& path, QByteArray bytes, int status) {
    SandboxReply reply;
    reply.status = status;
    reply.body = std::move(bytes);
    reply.contentType = "application/octet-stream";
    m_server.script(method, path, std::move(reply));
}

void TestControls::refreshReply(const QString& accessToken, const QString& refreshToken, int times) {
    m_server.script(QStringLiteral("POST"), QLatin1String(kRefreshPath),
                    SandboxReply::ok(QJsonObject{{"access_token", accessToken}, {"refresh_token", refreshToken}},
                                     QStringLiteral("Token refreshed")),
                    times);
}

quint16 TestControls::closedPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 1;
    // Read before close(), as a closed server reports port 0. Listening on port 0 let the system
    // pick a free one.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace brakenvale::sandbox
