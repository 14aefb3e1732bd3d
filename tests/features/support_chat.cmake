brakenvale_add_test(feature_support_chat_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        features/support_chat/support_chat_records_test.cpp
        features/support_chat/support_chat_service_test.cpp
        features/support_chat/support_chat_live_test.cpp
        features/support_chat/support_bloc_test.cpp
        features/support_chat/support_chat_sandbox_test.cpp
    DEPENDS feature_support_chat feature_support_chat_module feature_account_stream core_storage sandbox Qt6::Test
)
