# The REST client's vocabulary: API environments, the endpoint catalogue with its encoders and
# socket URLs.
brakenvale_add_library(core_network
    SOURCES
        network/api_environment.h
        network/api_environment.cpp
        network/api_environment_state.h
        network/api_environment_state.cpp
        network/environment_store.h
        network/environment_store.cpp
        network/api_environment_store.h
        network/api_environment_store.cpp
        network/legal_urls.h
        network/websocket_urls.h
        network/websocket_urls.cpp
        network/url_encoding.h
        network/api_path_parts.h
        network/url_encoding.cpp
        network/form_file_type.h
        network/form_file_type.cpp
        network/query_builder.h
        network/query_builder.cpp
        network/api.h
        network/api_fwd.h
        network/api_auth.cpp
        network/api_users.cpp
        network/api_market_setup.cpp
        network/api_trading.cpp
        network/api_reports.cpp
        network/api_admin.cpp
        network/url.h
        network/url.cpp
        network/environment_proxy.h
        network/environment_proxy.cpp
    DEPENDS core_base
)
