brakenvale_add_test(feature_trades_test
    SOURCES
        features/trades/trade_rows_test.cpp
        features/trades/trades_book_rules_test.cpp
        features/trades/trades_fakes.h
        features/trades/trades_fakes.cpp
        features/trades/trades_bloc_test.cpp
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        core/widgets/desktop/common/widget_test_window.h
        core/export/export_test_support.h
        features/trades/trades_sandbox_test.cpp
        features/trades/trades_book_test.cpp
        features/trades/trades_book_columns_test.cpp
        core/widgets/desktop/table/table_column_description_checks.h
        features/trades/manual_trade_test.cpp
    DEPENDS feature_trades_presentation core_table core_screens feature_trades core_storage sandbox
)
