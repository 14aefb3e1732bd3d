# The top of the desktop shell: the top bar (navigation rail) with its role-gated tabs and
# menus, and the page frame around every signed-in page.
brakenvale_add_library(config
    SOURCES
        config/top_bar/shell_gates.h
        config/top_bar/session_actions.h
        config/top_bar/app_bar_tabs.h
        config/top_bar/app_bar_tabs.cpp
        config/top_bar/header_clock_text.h
        config/top_bar/header_clock_text.cpp
        config/top_bar/backdrop_widget.h
        config/top_bar/backdrop_widget.cpp
        config/top_bar/header_clock.h
        config/top_bar/header_clock.cpp
        config/top_bar/rail_buttons.h
        config/top_bar/rail_buttons.cpp
        config/top_bar/dropdown_menu.h
        config/top_bar/dropdown_menu.cpp
        config/top_bar/common_app_bar.h
        config/top_bar/common_app_bar.cpp
        config/shell/shell_session.h
        config/shell/shell_session.cpp
        config/shell/app_bar_section.h
        config/shell/app_bar_section.cpp
    DEPENDS core_shell core_pickers core_mobile_widgets core_widgets core_themes core_network core_base
)

# The shell's module: the page frame around every signed-in page, the fallback page of routes
# without a feature yet, and the top bar's session view, gates and menu actions.
brakenvale_add_feature_module(shell
    SOURCES
        config/shell/shell_module.h
        config/shell/shell_module.cpp
    DEPENDS config core_screens core_storage core_socket core_request
)
