brakenvale_add_test(feature_market_watch_test
    SOURCES
        features/market_watch/market_keys_test.cpp
        features/market_watch/ws_tick_model_test.cpp
        features/market_watch/market_spread_test.cpp
        features/market_watch/ws_health_monitor_test.cpp
        features/market_watch/market_watch_bloc_test.cpp
        features/market_watch/market_rows_paging_test.cpp
        features/market_watch/market_rows_merge_test.cpp
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        features/market_watch/watchlist_data_test.cpp
        features/market_watch/watchlist_fakes.h
        features/market_watch/watchlist_fakes.cpp
        features/market_watch/watchlist_bloc_test.cpp
        features/market_watch/market_watch_persistence_test.cpp
    DEPENDS feature_market_watch sandbox Qt6::Test
)
