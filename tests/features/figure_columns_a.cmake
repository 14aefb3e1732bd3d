# Every table of the books, reports, histories and back-office screens against the one text of each
# figure it shows (the other half of the features have their own binary).
foreach(area audit_reports deals deleted_trades exchange_settings histories market_watch operations order_books
        pnl_reports positions user_activity)
    if(area IN_LIST BRAKENVALE_SKIP_AREAS)
        return()
    endif()
endforeach()
brakenvale_add_test(feature_figure_columns_a_test
    SOURCES
        features/figures/figure_texts.h
        features/figures/figure_columns_a_test.cpp
    DEPENDS feature_audit_reports_screens feature_audit_reports_activity_screens feature_deals feature_deleted_trades
            feature_exchange_settings_screens feature_histories_screens feature_market_watch_quote_table
            feature_operations_screens feature_order_books feature_pnl_reports_screens feature_positions
            feature_users_activity_screens
)
