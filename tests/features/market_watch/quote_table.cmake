brakenvale_add_test(feature_market_watch_quote_table_test
    SOURCES
        features/market_watch/watchlist_fakes.h
        features/market_watch/watchlist_fakes.cpp
        core/widgets/desktop/table/table_column_description_checks.h
        features/market_watch/quote_table_fixture.h
        features/market_watch/quote_table_columns_test.cpp
        features/market_watch/quote_table_order_test.cpp
        features/market_watch/quote_table_keys_test.cpp
        features/market_watch/quote_table_drag_test.cpp
        features/market_watch/quote_table_live_test.cpp
        features/market_watch/quote_table_gallery_test.cpp
        features/market_watch/quote_table_dialogs_test.cpp
    DEPENDS feature_market_watch_quote_table feature_market_watch core_storage Qt6::Test
)
