# The market watch page: its keys, row menu and row actions, type-ahead and row lookups, the
# rebuild guards and quote subscriptions of live-price screens, the user picker, the client's
# position markers and the export of the quote table.
brakenvale_add_library(feature_market_watch_screens
    SOURCES
        presentation/desktop/page/market_watch_type_ahead.h
        presentation/desktop/page/market_watch_type_ahead.cpp
        presentation/desktop/page/market_watch_rebuild_guards.h
        presentation/desktop/page/market_watch_rebuild_guards.cpp
        presentation/desktop/page/market_watch_row_actions.h
        presentation/desktop/page/market_watch_row_actions.cpp
        presentation/desktop/page/market_watch_quote_export.h
        presentation/desktop/page/market_watch_quote_export.cpp
        presentation/desktop/page/market_watch_context_menu.h
        presentation/desktop/page/market_watch_context_menu.cpp
        presentation/desktop/page/market_watch_user_dropdown.h
        presentation/desktop/page/market_watch_user_dropdown.cpp
        presentation/desktop/page/market_watch_connection_keeper.h
        presentation/desktop/page/market_watch_connection_keeper.cpp
        presentation/desktop/page/market_watch_position_markers.h
        presentation/desktop/page/market_watch_position_markers.cpp
        presentation/desktop/page/market_watch_page.h
        presentation/desktop/page/market_watch_page.cpp
        presentation/desktop/page/market_watch_page_actions.cpp
        presentation/desktop/page/market_watch_page_menu.cpp
        presentation/desktop/page/market_watch_page_keys.cpp
    DEPENDS feature_market_watch_quote_table feature_market_watch feature_order_entry feature_positions feature_hierarchy
            core_table core_pickers
            core_widgets core_themes core_base
)
