/*
 * Builds an engine's live session bottom up: three socket services, the manager that refers to
 * them by raw pointer, the platform sources, and the bootstrap that joins manager and sources.
 * URLs and headers are passed as callables, so a reconnect picks up a changed environment or
 * session without rebuilding anything. Teardown runs in the opposite direction for the same
 * reason.
 */
#include "root/live_connections.h"

#include "core/network/api_environment_state.h"
#include "core/network/request_headers.h"
#include "core/network/websocket_urls.h"
#include "core/socket/socket_keys.h"

namespace brakenvale {
namespace {

// The request headers of the session signed in at the moment of the connect, bearer token
// included (made fresh first, as for any request).
QCoro::Task<WsHeaders> socketHeaders(HeaderType* headers) {
    QCoro::Task<ApiHeaders> building = headers->header();
    ApiHeaders built = co_await building;
    WsHeaders out;
    for (const auto& [key, value] : built.entries())
        out.insert(key, value);
    co_return out;
}

} // namespace

LiveConnections::LiveConnections(Dependencies deps, QObject* parent)
    : QObject(parent), m_keepAlive(std::move(deps.keepAlive)) {
    // Pointers to the referenced objects, not into `deps`, which ends with the constructor while
    // the callables live on in the services. `m_keepAlive` backs them: declared first, it is
    // released after the sockets.
    const ApiEnvironmentState* environment = &deps.environment;
    HeaderType* headers = &deps.headers;
    auto headerSource = [headers] { return socketHeaders(headers); };
    m_market = std::make_unique<WSService>(
        QStringLiteral("market"), [environment] { return QUrl(WebsocketUrls(*environment).url()); }, headerSource,
        deps.socketOptions);
    m_stream = std::make_unique<WSService>(
        QStringLiteral("stream"), [environment] { return QUrl(WebsocketUrls(*environment).streamUrl()); },
        headerSource, deps.socketOptions);
    m_surveillance = std::make_unique<WSService>(
        QStringLiteral("surveillance"),
        [environment] { return QUrl(WebsocketUrls(*environment).surveillanceUrl()); }, headerSource,
        deps.socketOptions);
    m_manager = std::make_unique<SocketManager>(QList<std::pair<QString, WSService*>>{
        {SocketKeys::priceFeed, m_market.get()},
        {SocketKeys::orders, m_stream.get()},
        {SocketKeys::surveillance, m_surveillance.get()},
    }, deps.managerOptions);
    m_connectivity = std::make_unique<QtConnectivitySource>();
    m_lifecycle = std::make_unique<QtLifecycleSource>();
    if (deps.window)
        m_windowWake = new QtWindowWakeSource(*deps.window);
    // Without a window, `m_windowWake` is null and the bootstrap gets a null window source.
    m_bootstrap = std::make_unique<SocketBootstrap>(
        *m_manager, SocketBootstrap::Sources{m_connectivity.get(), m_lifecycle.get(), m_windowWake.data()},
        deps.isChartWindowEngine);
}

// The bootstrap and the manager go before the services they supervise.
LiveConnections::~LiveConnections() {
    m_bootstrap.reset();
    // The window owns this source as its parent. If the window went first, the QPointer is already
    // null and the delete does nothing.
    delete m_windowWake.data();
    m_lifecycle.reset();
    m_connectivity.reset();
    m_manager.reset();
    m_surveillance.reset();
    m_stream.reset();
    m_market.reset();
}

} // namespace brakenvale
