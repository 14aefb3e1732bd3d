brakenvale_add_test(feature_market_watch_screens_test
    SOURCES
        core/export/export_test_support.h
        features/market_watch/watchlist_fakes.h
        features/market_watch/watchlist_fakes.cpp
        features/market_watch/market_watch_lookups_test.cpp
        features/market_watch/market_watch_page_test.cpp
        features/market_watch/market_watch_user_dropdown_test.cpp
        features/market_watch/market_watch_connection_keeper_test.cpp
    DEPENDS feature_market_watch_screens feature_market_watch_panels feature_market_watch core_storage Qt6::Test
)
