# Live connections: the WebSocket services and their workers, the supervised connections and
# the socket manager, the live-session bootstrap, the price feed, the trade sounds, the VPN gate.
brakenvale_add_library(core_socket
    SOURCES
        ws_service/ws_frame.h
        ws_service/ws_frame.cpp
        ws_service/ws_frame_reader.h
        ws_service/ws_frame_reader.cpp
        ws_service/ws_frame_reader_internal.h
        ws_service/ws_options.h
        ws_service/ws_options.cpp
        ws_service/ws_logging.h
        ws_service/ws_logging.cpp
        ws_service/ws_completion.h
        ws_service/ws_completion.cpp
        ws_service/ws_frame_decoder.h
        ws_service/ws_frame_decoder.cpp
        ws_service/ws_worker.h
        ws_service/ws_worker.cpp
        ws_service/ws_service.h
        ws_service/ws_service.cpp
        socket/socket_keys.h
        socket/socket_logging.h
        socket/socket_logging.cpp
        socket/connection_status.h
        socket/connection_status.cpp
        socket/managed_socket_connection.h
        socket/managed_socket_connection.cpp
        socket/socket_manager.h
        socket/socket_manager.cpp
        socket/connection_status_cubit.h
        socket/connection_status_cubit.cpp
        socket/price_tick.h
        socket/price_tick.cpp
        socket/live_quote_map.h
        socket/live_quote_map.cpp
        socket/market_data_repository.h
        socket/market_data_repository_impl.h
        socket/market_data_repository_impl.cpp
        socket/live_session_sources.h
        socket/qt_live_session_sources.h
        socket/qt_live_session_sources.cpp
        socket/socket_bootstrap.h
        socket/socket_bootstrap.cpp
        socket/trade_sound_player.h
        socket/trade_sound_player.cpp
        security/vpn_probe.h
        security/vpn_probe.cpp
        security/vpn_gate.h
        security/vpn_gate.cpp
        security/vpn_gate_overlay.h
        security/vpn_gate_overlay.cpp
        ws_service/ws_tick_book_reader.cpp
        ws_service/ws_plain_tick_scanner.cpp
    DEPENDS core_network core_base core_platform
)

# The on-demand JSON parser reads the price stream's frames in the worker. Only the frame reader's
# three files see its header and switch, so the shared precompiled header stays valid for every file.
find_package(simdjson REQUIRED CONFIG)
target_link_libraries(core_socket PRIVATE $<LINK_ONLY:simdjson::simdjson>)
set_source_files_properties(ws_service/ws_frame_reader.cpp ws_service/ws_tick_book_reader.cpp
    ws_service/ws_plain_tick_scanner.cpp PROPERTIES COMPILE_DEFINITIONS SIMDJSON_THREADS_ENABLED=1)
# Per frame the reader calls the parser's small inline accessors: optimised fully in every build.
set_source_files_properties(ws_service/ws_frame_reader.cpp ws_service/ws_tick_book_reader.cpp
    ws_service/ws_plain_tick_scanner.cpp PROPERTIES COMPILE_OPTIONS $<$<CONFIG:Check>:-O2>)
# What every tick passes through after the reader, on the decoding threads and the UI thread (the
# batches, the frames handed over, the service, the supervised connection, the quote): optimised
# fully too, which takes about a tenth off the live path's CPU per tick (bench_tick_throughput's
# live_cpu_ns). Compiled without the shared precompiled header, which is made at the Check build's
# own level.
set(brakenvale_tick_path_sources ws_service/ws_frame.cpp ws_service/ws_frame_decoder.cpp ws_service/ws_worker.cpp
    ws_service/ws_service.cpp socket/managed_socket_connection.cpp socket/market_data_repository_impl.cpp
    socket/price_tick.cpp)
set_source_files_properties(${brakenvale_tick_path_sources} PROPERTIES COMPILE_OPTIONS $<$<CONFIG:Check>:-O2>
    SKIP_PRECOMPILE_HEADERS ON)

# Restarting and ending the program through the host, ending the live session first.
brakenvale_add_library(core_platform_restart
    SOURCES
        platform/app_process_restart.h
        platform/app_process_restart.cpp
    DEPENDS core_socket core_platform core_base
)
