# The panels and dialogs around the quote table: the market depth session and dialog, symbol
# information, the filter bar, the watchlist tabs, announcement popups and the message ticker,
# notifications and the ticker strips. Each widget takes what it uses in its constructor, so the
# page (or the shell) hosts it.
brakenvale_add_library(feature_market_watch_panels
    SOURCES
        presentation/desktop/panels/market_depth_bloc.h
        presentation/desktop/panels/market_depth_bloc.cpp
        presentation/desktop/panels/market_depth_order_session.h
        presentation/desktop/panels/market_depth_order_session.cpp
        presentation/desktop/panels/panel_lookups.h
        presentation/desktop/panels/panel_lookups.cpp
        presentation/desktop/panels/market_depth_dialog.h
        presentation/desktop/panels/market_depth_dialog.cpp
        presentation/desktop/panels/symbol_info_dialog.h
        presentation/desktop/panels/symbol_info_dialog.cpp
        presentation/desktop/panels/market_filters.h
        presentation/desktop/panels/market_filters.cpp
        presentation/desktop/panels/watchlist_tabs.h
        presentation/desktop/panels/watchlist_tabs.cpp
        presentation/desktop/panels/announcement_popup.h
        presentation/desktop/panels/announcement_popup.cpp
        presentation/desktop/panels/announcement_info.cpp
        presentation/desktop/panels/market_watch_notification_bloc.h
        presentation/desktop/panels/market_watch_notification_bloc.cpp
        presentation/desktop/panels/market_watch_notification_dialog.h
        presentation/desktop/panels/market_watch_notification_dialog.cpp
        presentation/desktop/panels/ticker_strip.h
        presentation/desktop/panels/ticker_strip.cpp
    DEPENDS feature_market_watch feature_order_entry feature_account_stream core_widgets core_pickers core_shell core_themes core_socket
            core_request core_base
)

# The panels' module: the depth session, the notifications holder and the announcement popups.
brakenvale_add_feature_module(feature_market_watch_panels
    SOURCES
        market_watch_panels_module.h
        market_watch_panels_module.cpp
    DEPENDS feature_market_watch_panels feature_market_watch core_platform_restart core_request
)
