brakenvale_add_test(feature_market_watch_panels_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        features/market_watch/watchlist_fakes.h
        features/market_watch/watchlist_fakes.cpp
        features/market_watch/panels/panel_test_support.h
        features/market_watch/panels/market_depth_bloc_test.cpp
        features/market_watch/panels/market_depth_dialog_test.cpp
        features/market_watch/panels/symbol_info_dialog_test.cpp
        features/market_watch/panels/market_filters_test.cpp
        features/market_watch/panels/watchlist_tabs_test.cpp
        features/market_watch/panels/announcement_popup_test.cpp
        features/market_watch/panels/market_watch_notification_test.cpp
        features/market_watch/panels/ticker_strip_test.cpp
        features/market_watch/panels/market_watch_panels_sandbox_test.cpp
    DEPENDS feature_market_watch_panels feature_market_watch_panels_module feature_market_watch core_shell sandbox Qt6::Test
)
