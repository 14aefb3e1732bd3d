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
        network/api_root.h
        network/api_auth.cpp
        network/user_tree_endpoints.h
        network/user_tree_endpoints.cpp
        network/market_setup_endpoints.h
        network/market_setup_endpoints.cpp
        network/api_trading.cpp
        network/api_reports.cpp
        network/server_endpoints.h
        network/server_endpoints.cpp
        network/url.h
        network/url.cpp
        network/network_wire.h
        network/network_wire.cpp
        network/http_wire.h
        network/socket_wire.h
        network/host_wire.h
        network/link_wire.h
        network/host_network.h
        network/host_network.cpp
        network/http_network.h
        network/http_network.cpp
    DEPENDS core_base
)

# What the network module is made of (network/network_wire.h): the program's only code over Qt
# Network and Qt WebSockets. Built for the module, and linked directly by the tests that hold its
# parts to their contracts; no library of the program links it.
add_library(core_wire STATIC
    network/network_wire.h
    network/http_wire.h
    network/socket_wire.h
    network/host_wire.h
    network/link_wire.h
    network/wire/wire_parts.h
    network/wire/environment_proxy.h
    network/wire/environment_proxy.cpp
    network/wire/http_wire_module.cpp
    network/wire/socket_wire_module.cpp
    network/wire/host_wire_module.cpp
    network/wire/link_wire_module.cpp
    network/wire/socket_network_settings.h
    network/wire/socket_network_settings.cpp)
target_link_libraries(core_wire PUBLIC brakenvale_options Qt6::Network Qt6::WebSockets QCoro6::Network
    QCoro6::WebSockets)
set_target_properties(core_wire PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
target_compile_options(core_wire PRIVATE -Wno-subobject-linkage)

add_library(brakenvale_network MODULE network/wire/network_module.cpp)
target_link_libraries(brakenvale_network PRIVATE core_wire)
set_target_properties(brakenvale_network PROPERTIES
    OUTPUT_NAME brakenvale_network
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${BRAKENVALE_MODULE_FOLDER})
