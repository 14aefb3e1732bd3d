brakenvale_add_test(core_platform_test
    SOURCES
        platform/method_channel_test.cpp
    DEPENDS core_platform
)
