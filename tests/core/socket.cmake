brakenvale_add_test(core_socket_test
    SOURCES
        socket/socket_test_support.h
        ws_service/ws_completion_test.cpp
        ws_service/ws_service_test.cpp
        ws_service/ws_frame_reader_test.cpp
        ws_service/ws_frame_decoder_test.cpp
        ws_service/ws_network_settings_test.cpp
        socket/price_tick_test.cpp
        socket/live_quote_map_test.cpp
        socket/socket_manager_test.cpp
        socket/socket_bootstrap_test.cpp
        socket/live_connection_race_test.cpp
        socket/trade_sound_player_test.cpp
        security/vpn_gate_test.cpp
        socket/network_information_start_test.cpp
    DEPENDS core_socket core_wire
)
