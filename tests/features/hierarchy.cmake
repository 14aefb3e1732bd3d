brakenvale_add_test(feature_hierarchy_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        features/hierarchy/user_hierarchy_test.cpp
    DEPENDS feature_hierarchy core_storage sandbox
)
