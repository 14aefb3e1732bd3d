# The login history and active sessions: records, readers and their requests against the sandbox.
brakenvale_add_test(feature_histories_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        features/histories/login_history_test.cpp
        features/histories/rejection_log_book_test.cpp
        features/histories/rejection_log_source_test.cpp
        features/histories/intraday_candles_test.cpp
    DEPENDS feature_histories core_request core_storage sandbox
)
