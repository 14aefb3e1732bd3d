#pragma once

#include "core/network/api_fwd.h"
#include "core/network/websocket_urls.h"

#include <QString>

#include <memory>

namespace brakenvale {

// The shared URL builders of one engine: the endpoint catalogue, the socket URLs and the name
// of the saved-accounts table. Built over the engine's environment state, which must outlive it.
class Url {
public:
    explicit Url(const ApiEnvironmentState& state);
    ~Url();

    // The shared endpoint catalogue; a caller of its builders includes core/network/api.h.
    const Api& api() const { return *m_api; }
    const WebsocketUrls& websocket() const { return m_websocket; }
    // The saved-accounts table of the local database.
    static QString dbtName() { return QStringLiteral("manage_acc"); }

private:
    std::unique_ptr<Api> m_api;
    WebsocketUrls m_websocket;
};

} // namespace brakenvale
