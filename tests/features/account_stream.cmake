brakenvale_add_test(feature_account_stream_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        core/request/modules_sandbox_fixture.h
        features/account_stream/stream_mappers_test.cpp
        features/account_stream/stream_service_test.cpp
        features/account_stream/filters_test.cpp
        features/account_stream/book_filter_options_test.cpp
        features/account_stream/live_profile_scope_test.cpp
        features/account_stream/rejection_record_test.cpp
        features/account_stream/stream_sequence_deduper_test.cpp
    DEPENDS feature_account_stream_module feature_account_stream feature_hierarchy feature_users feature_trade_settings_module feature_users_module feature_settings_views_module core_storage sandbox
)
