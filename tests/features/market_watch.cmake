brakenvale_add_test(feature_market_watch_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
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
        features/market_watch/market_rows_for_test.h
        features/market_watch/market_watch_side_services_test.cpp
        features/market_watch/market_rows_pages_test.cpp
        features/market_watch/market_watch_sandbox_test.cpp
        features/market_watch/market_row_editing_test.cpp
        features/market_watch/market_watch_filters_test.cpp
        features/market_watch/market_symbol_images_test.cpp
        features/market_watch/market_watch_mobile_test.cpp
        features/market_watch/watchlist_data_test.cpp
        features/market_watch/watchlist_fakes.h
        features/market_watch/watchlist_fakes.cpp
        features/market_watch/watchlist_bloc_test.cpp
        features/market_watch/market_watch_persistence_test.cpp
        features/market_watch/personal_watchlist_sync_test.cpp
        features/market_watch/watchlist_tab_switch_test.cpp
        features/market_watch/market_watch_position_quotes_test.cpp
        features/market_watch/market_watch_loading_test.cpp
        features/market_watch/market_watch_editing_test.cpp
        features/market_watch/market_watch_filter_handlers_test.cpp
        features/market_watch/market_watch_wiring_test.cpp
        features/market_watch/market_watch_order_feed_test.cpp
        features/market_watch/market_watch_stores.h
        features/market_watch/market_watch_stores.cpp
        features/market_watch/market_watch_exchanges_test.cpp
        features/market_watch/symbol_catalog_cache_test.cpp
        features/market_watch/watchlist_symbol_refusals_test.cpp
    DEPENDS feature_market_watch feature_market_watch_module feature_market_watch_panels_module sandbox Qt6::Test
)

# The screens' test lists, one per screens library.
foreach(part quote_table panels screens)
    include(${CMAKE_CURRENT_LIST_DIR}/market_watch/${part}.cmake OPTIONAL)
endforeach()
