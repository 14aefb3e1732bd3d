/*
 * Builds the parts of the request layer in dependency order and links them by reference, pointer
 * and callback. Members are destroyed in reverse order of declaration, so a part that refers to
 * another must be declared after it in the class.
 */
#include "core/network/request_layer.h"

#include "core/network/api.h"
#include "core/network/api_environment_state.h"

namespace brakenvale {

RequestLayer::RequestLayer(Dependencies deps, QObject* parent)
    : QObject(parent), m_environment(deps.environment), m_config(deps.config),
      m_api(std::make_unique<Api>(deps.environment)) {
    m_authHandler = std::make_unique<AuthHandler>(&deps.store, deps.handover, deps.isChartWindowEngine, deps.clock);
    m_tokenRefresh = std::make_unique<TokenRefreshService>(deps.config, *m_api, deps.store, *m_authHandler,
                                                           deps.reconnector, deps.isChartWindowEngine, deps.clock);
    // The token refresh takes the auth handler by reference and so must be made second; the link
    // back can only be set once both exist.
    m_authHandler->setCancelScheduledRefresh([refresh = m_tokenRefresh.get()] { refresh->cancelScheduledRefresh(); });
    m_headers = std::make_unique<HeaderType>(deps.store, *m_tokenRefresh, *m_authHandler);
    // The callback holds the catalogue itself, not the layer; m_api is declared before m_apiType
    // and so outlives it.
    const Api* endpoints = m_api.get();
    m_apiType =
        std::make_unique<ApiType>(ApiTransport(m_network, deps.config), *m_headers, *m_tokenRefresh, *m_authHandler,
                                  nullptr, [endpoints](const QString& key) { return endpoints->requestOutcome(key); });
    m_apiType->setSessionScopes(deps.sessionScopes);
    m_deviceIdentity = std::make_unique<DeviceIdentity>(
        &deps.store, deps.platform ? std::move(deps.platform) : std::make_unique<SystemDevicePlatform>(), deps.clock);
}

RequestLayer::~RequestLayer() = default;

ApiClient& RequestLayer::apiClient() {
    if (!m_apiClient) {
        // The address is asked for at each call of the callback, so the client does not keep the
        // one current at its creation.
        const ApiEnvironmentState* environment = &m_environment;
        m_apiClient = std::make_unique<ApiClient>(ApiTransport(m_network, m_config), *m_apiType,
                                                  [environment] { return environment->url(); });
    }
    return *m_apiClient;
}

} // namespace brakenvale
