#pragma once

#include "sandbox/sandbox_server.h"

#include <QHash>
#include <QObject>
#include <QSet>

namespace brakenvale::sandbox {

// The server's memory of the requests that act (placing, modifying and cancelling orders,
// squaring off, running a settlement): a request with an "Idempotency-Key" header is carried out
// once and its reply kept; a later request with the same key from the same account is answered
// that reply and does nothing. "GET /api/v1/requests/{key}" answers what became of a key; a key
// that no request has brought yet is given up there, and a request that brings it later is
// refused, so a client told "nothing was done" stays right. One per server.
class IdempotencyCache : public QObject {
    Q_OBJECT
public:
    static IdempotencyCache& of(SandboxServer& server);

    SandboxReply run(const SandboxRequest& request, const SandboxHandler& handler);
    // The kept reply of `key` for the caller of `request`, as {"status", "body"}; a 404 (and the
    // key given up) when no request brought it.
    SandboxReply lookUp(const SandboxRequest& request, const QString& key);

private:
    explicit IdempotencyCache(QObject* parent) : QObject(parent) {}
    static QString scoped(const SandboxRequest& request, const QString& key);

    QHash<QString, SandboxReply> m_replies;
    QSet<QString> m_givenUp;
};

// `handler` behind the server's idempotency cache: what every route that acts is registered with.
SandboxHandler idempotent(SandboxServer& server, SandboxHandler handler);

// "GET /api/v1/requests/{key}".
void registerIdempotencyRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
