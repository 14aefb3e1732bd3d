brakenvale_add_test(feature_settings_views_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        features/settings_views/script_master_data_test.cpp
        features/settings_views/script_master_bloc_test.cpp
    DEPENDS feature_settings_views core_storage sandbox
)
