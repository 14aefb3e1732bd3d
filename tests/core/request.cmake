brakenvale_add_test(core_request_test
    SOURCES
        request/request_test_support.h
        request/request_test_support.cpp
        request/api_diagnostics_test.cpp
        request/api_type_test.cpp
        request/request_headers_test.cpp
        request/token_refresh_test.cpp
        request/auth_handler_test.cpp
        request/tls_test.cpp
        request/acting_request_test.cpp
        request/proxy_test.cpp
        request/http_network_test.cpp
        request/one_get_source_test.cpp
    DEPENDS core_request
)
