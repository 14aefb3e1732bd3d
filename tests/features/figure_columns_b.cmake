brakenvale_add_test(feature_figure_columns_b_test
    SOURCES
        features/figures/figure_texts.h
        features/figures/figure_columns_b_test.cpp
    DEPENDS feature_settings_views_screens feature_settlement_screens feature_settlement_reports_screens
            feature_surveillance_screens feature_symbol_settings_screens feature_trade_settings_screens
            feature_trades_presentation feature_users_activity_screens feature_user_details_screens
            feature_users_screens feature_users_wizard_screens
)
