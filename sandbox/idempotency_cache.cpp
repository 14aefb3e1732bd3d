#include "sandbox/idempotency_cache.h"

#include "sandbox/sandbox_accounts.h"

#include <QJsonDocument>

namespace brakenvale::sandbox {

namespace {

const QString kKeyHeader = QStringLiteral("idempotency-key");

} // namespace

IdempotencyCache& IdempotencyCache::of(SandboxServer& server) {
    if (auto* cache = server.findChild<IdempotencyCache*>())
        return *cache;
    return *new IdempotencyCache(&server);
}

QString IdempotencyCache::scoped(const SandboxRequest& request, const QString& key) {
    const std::optional<SandboxAccount> account = SandboxAccounts::fromRequest(request);
    return QString::number(account ? account->id : 0) + u'/' + key;
}

SandboxReply IdempotencyCache::run(const SandboxRequest& request, const SandboxHandler& handler) {
    const QString key = request.header(kKeyHeader).trimmed();
    if (key.isEmpty())
        return handler(request);
    const QString scope = scoped(request, key);
    if (m_givenUp.contains(scope))
        return SandboxReply::error(409,
                                   QStringLiteral("This request was given up before it arrived; nothing was done."));
    if (const auto kept = m_replies.constFind(scope); kept != m_replies.cend()) {
        SandboxReply again = *kept;
        again.delayMs = 0;
        again.stall = false;
        return again;
    }
    const SandboxReply reply = handler(request);
    m_replies.insert(scope, reply);
    return reply;
}

SandboxReply IdempotencyCache::lookUp(const SandboxRequest& request, const QString& key) {
    const QString scope = scoped(request, key.trimmed());
    const auto kept = m_replies.constFind(scope);
    if (kept == m_replies.cend()) {
        m_givenUp.insert(scope);
        return SandboxReply::error(404, QStringLiteral("No request with this key reached the server."));
    }
    QJsonParseError error{};
    const QJsonDocument body = QJsonDocument::fromJson(kept->body, &error);
    QJsonValue value = body.isObject() ? QJsonValue(body.object()) : QJsonValue(body.array());
    if (error.error != QJsonParseError::NoError)
        value = QString::fromUtf8(kept->body);
    return SandboxReply::ok(QJsonObject{{QStringLiteral("status"), kept->status}, {QStringLiteral("body"), value}});
}

SandboxHandler idempotent(SandboxServer& server, SandboxHandler handler) {
    SandboxServer* srv = &server;
    return [srv, handler = std::move(handler)](const SandboxRequest& request) {
        return IdempotencyCache::of(*srv).run(request, handler);
    };
}

void registerIdempotencyRoutes(SandboxServer& server) {
    SandboxServer* srv = &server;
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/{key}"),
                    [srv](const SandboxRequest& request) {
                        return IdempotencyCache::of(*srv).lookUp(request, request.params.value(QStringLiteral("key")));
                    });
}

} // namespace brakenvale::sandbox
