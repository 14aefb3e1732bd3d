brakenvale_add_test(feature_deals_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        features/account_stream/book_filter_test_support.h
        core/widgets/desktop/common/widget_test_window.h
        features/deals/deals_fakes.h
        features/deals/deals_fakes.cpp
        features/deals/deal_readers_test.cpp
        core/widgets/desktop/table/table_column_description_checks.h
        features/deals/deals_bloc_test.cpp
        features/deals/deal_holders_test.cpp
        features/deals/deals_sandbox_test.cpp
    DEPENDS feature_deals feature_account_stream_module core_storage sandbox
)
