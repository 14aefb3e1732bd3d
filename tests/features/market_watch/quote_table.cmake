brakenvale_add_test(feature_market_watch_quote_table_test
    SOURCES
        features/market_watch/quote_table_columns_test.cpp
    DEPENDS feature_market_watch_quote_table Qt6::Test
)
