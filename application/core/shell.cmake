# The desktop shell's core: named routes and the navigator, the open-pages strip, the route
# observers, the market-watch tools launcher and the update service.
brakenvale_add_library(core_shell
    SOURCES
        navigation/shell_logging.h
        navigation/shell_logging.cpp
        navigation/shell_palette.h
        navigation/shell_palette.cpp
        navigation/app_bar_tab.h
        navigation/desktop_open_pages.h
        navigation/desktop_open_pages.cpp
        navigation/desktop_open_pages_bar.h
        navigation/desktop_open_pages_bar.cpp
        router/navigator.h
        router/navigator.cpp
        router/desktop_navigation.h
        router/desktop_navigation.cpp
        router/market_watch_tools_dialog.h
        router/market_watch_tools_dialog.cpp
        router/market_watch_tools_dialog_launcher.h
        router/market_watch_tools_dialog_launcher.cpp
        router/page_registry.h
        router/page_registry.cpp
        router/route_placeholder_page.h
        router/route_placeholder_page.cpp
        router/desktop_routes.h
        router/desktop_routes.cpp
        observers/view_user_filter_reset.h
        observers/desktop_open_pages_observer.h
        observers/desktop_open_pages_observer.cpp
        observers/dialog_navigator_observer.h
        observers/dialog_navigator_observer.cpp
        observers/view_user_filter_route_observer.h
        observers/view_user_filter_route_observer.cpp
        platform/windows_update_service.h
        platform/windows_update_service.cpp
    DEPENDS core_widgets core_themes core_platform core_network core_base
)
