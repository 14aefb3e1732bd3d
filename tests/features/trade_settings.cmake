brakenvale_add_test(feature_trade_settings_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        core/export/export_test_support.h
        features/trade_settings/trade_settings_test_support.h
        features/trade_settings/trade_setting_records_test.cpp
        features/trade_settings/trade_settings_sandbox_test.cpp
        features/trade_settings/trade_settings_groups_test.cpp
        features/trade_settings/trade_settings_bloc_test.cpp
        features/trade_settings/trade_settings_replies_test.cpp
    DEPENDS feature_trade_settings feature_trade_settings_module feature_users_module core_storage sandbox
)
brakenvale_add_test(feature_trade_settings_screens_test
    SOURCES
        core/widgets/desktop/table/table_column_description_checks.h
        core/widgets/desktop/common/widget_test_window.h
        features/trade_settings/trade_settings_screens_test.cpp
    DEPENDS feature_trade_settings_screens Qt6::Test
)
