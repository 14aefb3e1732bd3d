brakenvale_add_test(core_shell_test
    SOURCES
        navigation/desktop_open_pages_test.cpp
        navigation/windows_update_service_test.cpp
        navigation/desktop_open_pages_bar_test.cpp
        router/navigator_test.cpp
        router/desktop_routes_test.cpp
        router/global_escape_shortcut_test.cpp
        router/route_placeholder_page_test.cpp
        router/page_first_focus_test.cpp
        observers/route_observers_test.cpp
    DEPENDS core_shell Qt6::Test
)
