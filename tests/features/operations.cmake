brakenvale_add_test(feature_operations_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        features/operations/server_records_test.cpp
        features/operations/server_data_test.cpp
        features/operations/message_settings_test.cpp
        features/operations/inactivity_test.cpp
        features/operations/message_text_test.cpp
        features/operations/rules_test.cpp
        features/operations/earlier_press_test.cpp
        features/operations/price_steer_test.cpp
        features/operations/external_setting_test.cpp
        features/operations/binary_settings_test.cpp
        features/operations/operations_replies_test.cpp
        features/operations/operations_source_test.h
    DEPENDS feature_operations feature_operations_module core_storage sandbox
)
brakenvale_add_test(feature_operations_screens_test
    SOURCES
        core/widgets/desktop/common/widget_test_window.h
        features/operations/operations_screens_test.cpp
        features/operations/message_screens_test.cpp
        features/operations/external_setting_screens_test.cpp
        core/widgets/desktop/table/table_column_description_checks.h
        features/operations/operations_columns_test.cpp
    DEPENDS feature_operations_screens Qt6::Test
)
