#pragma once

#include "core/network/api_cache_manager.h"
#include "core/network/api_client.h"
#include "core/network/api_fwd.h"
#include "core/network/api_type.h"
#include "core/network/auth_handler.h"
#include "core/network/device_identity.h"
#include "core/network/http_network.h"
#include "core/network/network_config.h"
#include "core/network/request_headers.h"
#include "core/network/session_end.h"
#include "core/network/session_value_store.h"
#include "core/network/toast_suppression.h"
#include "core/network/token_refresh_service.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

namespace brakenvale {

class ApiEnvironmentState;

// Everything one engine needs to talk to the trading server, built together because its parts
// refer to one another: the engine's HTTP access, the request layer, the second
// client, the headers, the token refresh, the session end with its toast filter, the device
// identity and the reply cache. The engine owns one; the registry hands its parts out.
class RequestLayer : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        SessionValueStore& store;
        const ApiEnvironmentState& environment;
        SessionEndHandover& handover;
        LiveConnectionsReconnector* reconnector = nullptr;
        bool isChartWindowEngine = false;
        NetworkConfig config = {};
        std::function<QDateTime()> clock = {};
        std::unique_ptr<DevicePlatform> platform = {};
        // The engine registry's session scopes, which the calls hold (none: nothing is scoped).
        SessionScopeSource* sessionScopes = nullptr;
    };

    explicit RequestLayer(Dependencies dependencies, QObject* parent = nullptr);
    ~RequestLayer() override;

    // The engine's HTTP access; its manager is made at the first request.
    HttpNetwork& network() { return m_network; }
    // The shared endpoint catalogue; a caller of its builders includes core/network/api.h.
    const Api& api() const { return *m_api; }
    ApiType& apiType() { return *m_apiType; }
    // Made on first use, over the environment state (see ApiClient).
    ApiClient& apiClient();
    HeaderType& headers() { return *m_headers; }
    TokenRefreshService& tokenRefresh() { return *m_tokenRefresh; }
    AuthHandler& authHandler() { return *m_authHandler; }
    DeviceIdentity& deviceIdentity() { return *m_deviceIdentity; }
    ApiCacheManager& cacheManager() { return m_cacheManager; }
    ToastSuppression toastSuppression() const { return ToastSuppression(*m_authHandler); }

private:
    const ApiEnvironmentState& m_environment;
    NetworkConfig m_config;
    HttpNetwork m_network;
    // Held by pointer so that this header does not carry the catalogue's builders to its includers.
    std::unique_ptr<Api> m_api;
    ApiCacheManager m_cacheManager;
    std::unique_ptr<AuthHandler> m_authHandler;
    std::unique_ptr<TokenRefreshService> m_tokenRefresh;
    std::unique_ptr<HeaderType> m_headers;
    std::unique_ptr<ApiType> m_apiType;
    std::unique_ptr<ApiClient> m_apiClient;
    std::unique_ptr<DeviceIdentity> m_deviceIdentity;
};

} // namespace brakenvale
