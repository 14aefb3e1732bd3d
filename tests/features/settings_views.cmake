brakenvale_add_test(feature_settings_views_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        features/settings_views/script_master_data_test.cpp
        features/settings_views/script_master_fakes.h
        features/settings_views/script_master_bloc_test.cpp
        features/settings_views/broker_list_test.cpp
        features/settings_views/script_quantity_data_test.cpp
        features/settings_views/script_quantity_bloc_test.cpp
        features/settings_views/brokerage_margin_test.cpp
        core/request/modules_sandbox_fixture.h
        features/settings_views/brokerage_margin_sandbox_test.cpp
        features/settings_views/client_breakdown_test.cpp
    DEPENDS feature_settings_views feature_settings_views_module feature_trade_settings_module
            feature_account_stream_module feature_users_module core_storage sandbox
)
brakenvale_add_test(feature_settings_views_screens_test
    SOURCES
        core/widgets/desktop/common/widget_test_window.h
        features/settings_views/script_master_fakes.h
        features/settings_views/script_master_screens_test.cpp
        features/settings_views/broker_list_screens_test.cpp
        features/settings_views/script_quantity_screens_test.cpp
        core/export/export_test_support.h
        features/settings_views/brokerage_margin_screens_test.cpp
        core/widgets/desktop/table/table_column_description_checks.h
        features/settings_views/client_breakdown_columns_test.cpp
    DEPENDS feature_settings_views_screens Qt6::Test
)
