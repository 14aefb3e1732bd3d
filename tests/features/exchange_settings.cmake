brakenvale_add_test(feature_exchange_settings_test
    SOURCES
        core/request/request_test_support.h
        core/request/modules_sandbox_fixture.h
        core/request/request_test_support.cpp
        features/exchange_settings/exchange_settings_records_test.cpp
        features/exchange_settings/exchange_settings_repository_test.cpp
        features/exchange_settings/exchange_settings_bloc_test.cpp
        features/exchange_settings/exchange_settings_page_rules_test.cpp
        features/exchange_settings/exchange_settings_sandbox_test.cpp
        features/exchange_settings/exchange_settings_screens_test.cpp
        core/widgets/desktop/table/table_column_description_checks.h
        core/widgets/desktop/common/widget_test_window.h
        features/exchange_settings/exchange_settings_columns_test.cpp
    DEPENDS feature_exchange_settings feature_exchange_settings_screens feature_exchange_settings_module
            feature_symbol_settings_module core_storage sandbox
)
