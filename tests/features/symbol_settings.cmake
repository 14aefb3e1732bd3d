brakenvale_add_test(feature_symbol_settings_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        core/request/modules_sandbox_fixture.h
        features/symbol_settings/symbol_records_test.cpp
        features/symbol_settings/symbol_master_source_test.cpp
        features/symbol_settings/symbol_settings_replies_test.cpp
        features/symbol_settings/symbol_settings_bloc_test.cpp
        features/symbol_settings/date_settings_bloc_test.cpp
        features/symbol_settings/script_settings_bloc_test.cpp
        features/symbol_settings/symbol_settings_replay_test.cpp
        features/symbol_settings/symbol_settings_page_replay_test.cpp
        core/widgets/desktop/common/widget_test_window.h
    DEPENDS feature_symbol_settings feature_symbol_settings_module feature_trade_settings_module core_storage sandbox Qt6::Test
)
brakenvale_add_test(feature_symbol_settings_screens_test
    SOURCES
        core/widgets/desktop/common/widget_test_window.h
        core/widgets/desktop/table/table_column_description_checks.h
        features/symbol_settings/symbol_settings_screens_test.cpp
        features/symbol_settings/symbol_settings_columns_test.cpp
        features/symbol_settings/indian_token_update_dialog_test.cpp
        core/request/request_test_support.h
        core/request/request_test_support.cpp
    DEPENDS feature_symbol_settings_screens core_storage sandbox Qt6::Test
)
