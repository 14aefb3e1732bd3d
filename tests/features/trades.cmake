brakenvale_add_test(feature_trades_test
    SOURCES
        features/trades/trade_rows_test.cpp
        features/trades/trades_book_rules_test.cpp
    DEPENDS feature_trades
)
