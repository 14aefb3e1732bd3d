brakenvale_add_test(feature_surveillance_test
    SOURCES
        core/widgets/desktop/table/table_column_description_checks.h
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        core/widgets/desktop/common/widget_test_window.h
        features/surveillance/surveillance_fakes.h
        features/surveillance/surveillance_records_test.cpp
        features/surveillance/surveillance_service_test.cpp
        features/surveillance/surveillance_live_test.cpp
        features/surveillance/surveillance_settings_test.cpp
        features/surveillance/surveillance_columns_test.cpp
        features/surveillance/surveillance_replies_test.cpp
        features/surveillance/surveillance_dialogs_test.cpp
    DEPENDS feature_surveillance feature_surveillance_screens core_storage sandbox Qt6::Test
)
