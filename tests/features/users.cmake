brakenvale_add_test(feature_users_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        core/export/export_test_support.h
        features/users/user_records_test.cpp
        features/users/user_lists_sandbox_test.cpp
        features/users/user_hierarchy_cache_test.cpp
        features/users/user_details_test.cpp
        features/users/user_form_state_test.cpp
        features/users/create_user_draft_offline_test.cpp
    DEPENDS feature_users feature_users_module core_storage sandbox
)
