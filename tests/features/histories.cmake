# The histories: the login history and active sessions, the rejection log and the intraday candles,
# their readers, holders and screens against the sandbox.
brakenvale_add_test(feature_histories_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        features/histories/login_history_test.cpp
        features/histories/rejection_log_book_test.cpp
        features/histories/rejection_log_source_test.cpp
        features/histories/intraday_candles_test.cpp
        features/histories/rejection_log_page_test.cpp
        core/widgets/desktop/table/table_column_description_checks.h
        core/widgets/desktop/common/widget_test_window.h
        features/histories/intraday_history_source_test.cpp
        features/histories/intraday_history_columns_test.cpp
    DEPENDS feature_histories feature_histories_screens core_request core_storage sandbox
)
