brakenvale_add_test(config_test
    SOURCES
        config/fake_shell_gates.h
        config/fake_shell_session.h
        config/app_bar_tabs_test.cpp
        config/header_clock_text_test.cpp
        config/common_app_bar_test.cpp
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        config/app_bar_section_test.cpp
        config/shell_gallery_test.cpp
        config/shell_session_test.cpp
    DEPENDS config feature_home feature_home_module feature_auth sandbox Qt6::Test
)
