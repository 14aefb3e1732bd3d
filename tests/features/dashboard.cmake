brakenvale_add_test(feature_dashboard_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        features/dashboard/dashboard_data_test.cpp
        features/dashboard/dashboard_bloc_test.cpp
        features/dashboard/dashboard_page_test.cpp
    DEPENDS feature_dashboard feature_hierarchy core_storage sandbox
)
