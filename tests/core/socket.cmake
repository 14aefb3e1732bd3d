brakenvale_add_test(core_socket_test
    SOURCES
        socket/socket_test_support.h
        ws_service/ws_service_test.cpp
        socket/price_tick_test.cpp
        socket/socket_manager_test.cpp
        socket/socket_bootstrap_test.cpp
    DEPENDS core_socket
)
