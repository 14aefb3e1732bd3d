brakenvale_add_test(feature_app_version_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        features/app_version/app_version_identity_test.cpp
        features/app_version/latest_version_test.cpp
        features/app_version/version_blocs_test.cpp
        features/app_version/update_prompts_test.cpp
    DEPENDS feature_app_version core_storage sandbox
)
