# The request layer: every REST call with its headers, token refresh, session end, device
# identity and diagnostics.
brakenvale_add_library(core_request
    SOURCES
        network/network_config.h
        network/network_config.cpp
        network/api_response.h
        network/api_response.cpp
        network/session_value_store.h
        network/session_value_store.cpp
        network/api_diagnostics.h
        network/api_diagnostics.cpp
        network/api_transport.h
        network/api_transport.cpp
        network/session_end.h
        network/auth_handler.h
        network/auth_handler.cpp
        network/toast_suppression.h
        network/toast_suppression.cpp
        network/token_refresh_service.h
        network/token_refresh_service.cpp
        network/request_headers.h
        network/request_headers.cpp
        network/api_type.h
        network/guarded_send.h
        network/api_type.cpp
        network/api_client.h
        network/api_client.cpp
        network/api_cache_manager.h
        network/api_cache_manager.cpp
        network/device_identity.h
        network/device_identity.cpp
        network/request_layer.h
        network/request_layer.cpp
        request/hive_session_value_store.h
        request/hive_session_value_store.cpp
    DEPENDS core_storage core_network core_base
)
