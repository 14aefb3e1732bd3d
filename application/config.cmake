# The top of the desktop shell: the top bar (navigation rail) with its role-gated tabs and
# menus, and the page frame around every signed-in page.
brakenvale_add_library(config
    SOURCES
        config/top_bar/shell_gates.h
        config/top_bar/app_bar_tabs.h
        config/top_bar/app_bar_tabs.cpp
        config/top_bar/header_clock_text.h
        config/top_bar/header_clock_text.cpp
    DEPENDS feature_home core_shell core_widgets core_themes core_network core_base
)
