brakenvale_add_test(feature_symbol_settings_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        features/symbol_settings/symbol_records_test.cpp
        features/symbol_settings/symbol_master_source_test.cpp
        features/symbol_settings/symbol_settings_bloc_test.cpp
        features/symbol_settings/date_settings_bloc_test.cpp
    DEPENDS feature_symbol_settings feature_symbol_settings_module core_storage sandbox
)
