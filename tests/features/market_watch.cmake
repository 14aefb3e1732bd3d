brakenvale_add_test(feature_market_watch_test
    SOURCES
        features/market_watch/market_keys_test.cpp
        features/market_watch/ws_tick_model_test.cpp
        features/market_watch/market_spread_test.cpp
        features/market_watch/ws_health_monitor_test.cpp
        features/market_watch/market_watch_bloc_test.cpp
        features/market_watch/market_rows_paging_test.cpp
        features/market_watch/market_rows_merge_test.cpp
        features/market_watch/exchange_rules_test.cpp
        features/market_watch/market_row_order_test.cpp
        features/market_watch/market_watch_module_test.cpp
        features/market_watch/market_rows_enrich_test.cpp
        features/market_watch/market_watch_side_services_test.cpp
        features/market_watch/market_rows_pages_test.cpp
    DEPENDS feature_market_watch feature_market_watch_module Qt6::Test
)
