#pragma once

#include "sandbox/sandbox_server.h"

#include <QHash>
#include <QObject>
#include <QSet>

namespace brakenvale::sandbox {

// The server's memory of the requests that act: a request with an "Idempotency-Key" header is
// carried out once and its reply kept, bound to the request it came with (its method, path and
// query, and its body); the same key with the same request from the same account is answered
// that reply and does nothing again, and the same key with any other request is refused (422)
// and does nothing. "GET /api/v1/requests/{key}" answers what became of a key; a key that no
// request has brought yet is given up there, and a request that brings it later is refused, so a
// client told "nothing was done" stays right. A request without a key is carried out and nothing
// is kept of it. A reply given again is marked `SandboxReply::replayed`, and the look-up says
// "replayed" when the request under the key came more than once. One per server; the router
// runs every route its access table marks as acting through it.
class IdempotencyCache : public QObject {
    Q_OBJECT
public:
    static IdempotencyCache& of(SandboxServer& server);

    // The refusal of a key brought again with another request.
    static constexpr auto kOtherRequestMessage =
        "This Idempotency-Key was already used for another request; nothing was done.";
    // The refusal's "code", which tells it from the server's other 422s.
    static constexpr auto kOtherRequestCode = "idempotency_key_reused";
    static constexpr auto kGivenUpMessage = "This request was given up before it arrived; nothing was done.";

    // A key is its caller's own: the name it is kept under for the caller of `request`.
    static QString scoped(const SandboxRequest& request, const QString& key);
    // What a key is bound to: method, path, query and a hash of the body.
    static QByteArray fingerprint(const SandboxRequest& request);
    // The answer to a key brought again with another request (422, kOtherRequestCode).
    static SandboxReply otherRequestRefusal();

    SandboxReply run(const SandboxRequest& request, const SandboxHandler& handler);
    // The kept reply of `key` for the caller of `request`, as {"status", "body"}; a 404 (and the
    // key given up) when no request brought it.
    SandboxReply lookUp(const SandboxRequest& request, const QString& key);

private:
    struct Kept {
        QByteArray request; // what the key is bound to: method, path, query and a hash of the body
        SandboxReply reply;
        bool running = true; // the handler is still at work (a route wrapped twice passes through)
        int arrivals = 1;    // how often a request brought the key
    };

    explicit IdempotencyCache(QObject* parent) : QObject(parent) {}

    QHash<QString, Kept> m_kept;
    QSet<QString> m_givenUp;
};

// `handler` behind the server's idempotency cache. The router already runs every acting route of
// the access table through the cache; a route wrapped here as well is carried out once all the same.
SandboxHandler idempotent(SandboxServer& server, SandboxHandler handler);

// Whether a method acts on the server (anything but GET, HEAD and OPTIONS).
bool isActingMethod(const QString& method);

// "GET /api/v1/requests/{key}".
void registerIdempotencyRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
