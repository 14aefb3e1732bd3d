brakenvale_add_test(feature_deleted_trades_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        features/account_stream/book_filter_test_support.h
        core/widgets/desktop/common/widget_test_window.h
        features/deleted_trades/deleted_trades_test.cpp
        core/widgets/desktop/table/table_column_description_checks.h
    DEPENDS feature_deleted_trades feature_account_stream_module feature_users core_storage sandbox
)
