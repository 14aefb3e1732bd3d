/*
 * Keeps the first reply to a request that carries an idempotency key and replays it when the same
 * request comes again, so the handler does not act twice. Handlers wrapped by idempotent go
 * through run, which binds the key to the caller and to the request's content. The lookup route
 * tells what a key's request was answered, and gives up a key it does not know.
 */
#include "sandbox/idempotency_cache.h"

#include "sandbox/sandbox_accounts.h"

#include <QCryptographicHash>
#include <QJsonDocument>

namespace brakenvale::sandbox {

namespace {

const QString kKeyHeader = QStringLiteral("idempotency-key");

} // namespace

// Created on first use as a child of the server, which then owns it.
IdempotencyCache& IdempotencyCache::of(SandboxServer& server) {
    if (auto* cache = server.findChild<IdempotencyCache*>())
        return *cache;
    return *new IdempotencyCache(&server);
}

bool isActingMethod(const QString& method) {
    return method != u"GET" && method != u"HEAD" && method != u"OPTIONS";
}

// Two accounts may use the same key without meeting; requests without an account share id 0.
QString IdempotencyCache::scoped(const SandboxRequest& request, const QString& key) {
    const std::optional<SandboxAccount> account = SandboxAccounts::fromRequest(request);
    return QString::number(account ? account->id : 0) + u'/' + key;
}

QByteArray IdempotencyCache::fingerprint(const SandboxRequest& request) {
    return request.method.toUtf8() + ' ' + request.path.toUtf8() + '?' +
           request.query.toString(QUrl::FullyEncoded).toUtf8() + ' ' +
           QCryptographicHash::hash(request.body, QCryptographicHash::Sha256).toHex();
}

SandboxReply IdempotencyCache::otherRequestRefusal() {
    return SandboxReply::json(QJsonObject{{"success", false},
                                          {"message", QString::fromLatin1(kOtherRequestMessage)},
                                          {"code", QString::fromLatin1(kOtherRequestCode)}},
                              422);
}

SandboxReply IdempotencyCache::run(const SandboxRequest& request, const SandboxHandler& handler) {
    const QString key = request.header(kKeyHeader).trimmed();
    if (key.isEmpty())
        return handler(request);
    const QString scope = scoped(request, key);
    // Once a lookup has said that nothing arrived, a late request must not act, or that answer
    // would become false.
    if (m_givenUp.contains(scope))
        return SandboxReply::error(409, QString::fromLatin1(kGivenUpMessage));
    const QByteArray bound = fingerprint(request);
    if (const auto kept = m_kept.find(scope); kept != m_kept.end()) {
        if (kept->request != bound)
            return otherRequestRefusal();
        // The same request came again from within its own handler: there is no reply to replay
        // yet, so it runs through.
        if (kept->running)
            return handler(request);
        ++kept->arrivals;
        SandboxReply again = kept->reply;
        // A replay comes at once, even if the first reply was delayed or stalled.
        again.delayMs = 0;
        again.stall = false;
        again.replayed = true;
        return again;
    }
    // Entered before the handler runs, so that a nested call finds it.
    m_kept.insert(scope, Kept{bound, {}, true});
    const SandboxReply reply = handler(request);
    // Looked up afresh, because the handler may have added keys and moved the entries.
    Kept& kept = m_kept[scope];
    kept.reply = reply;
    kept.running = false;
    return reply;
}

SandboxReply IdempotencyCache::lookUp(const SandboxRequest& request, const QString& key) {
    const QString scope = scoped(request, key.trimmed());
    const auto kept = m_kept.constFind(scope);
    if (kept == m_kept.cend()) {
        m_givenUp.insert(scope);
        return SandboxReply::error(404, QStringLiteral("No request with this key reached the server."));
    }
    QJsonParseError error{};
    const QJsonDocument body = QJsonDocument::fromJson(kept->reply.body, &error);
    // A body that does not parse as JSON is given as plain text instead.
    QJsonValue value = body.isObject() ? QJsonValue(body.object()) : QJsonValue(body.array());
    if (error.error != QJsonParseError::NoError)
        value = QString::fromUtf8(kept->reply.body);
    return SandboxReply::ok(QJsonObject{{QStringLiteral("status"), kept->reply.status},
                                        {QStringLiteral("body"), value},
                                        {QStringLiteral("replayed"), kept->arrivals > 1}});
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
