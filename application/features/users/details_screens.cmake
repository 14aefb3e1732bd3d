# The user details dialog: its tab rules, header and tab host, the action dialogs of its action
# tabs and the screens of its settings tabs, over the settings tabs' state holders.
brakenvale_add_library(feature_user_details_screens
    SOURCES
        domain/user_details_tab_config.h
        domain/user_details_tab_config.cpp
        presentation/desktop/details/user_details_dialog.h
        presentation/desktop/details/user_details_dialog.cpp
        presentation/desktop/details/user_action_dialogs.h
        presentation/desktop/details/user_action_dialogs.cpp
        presentation/desktop/details/user_settings_tab_screens.h
        presentation/desktop/details/user_settings_tab_screens.cpp
        presentation/desktop/details/user_quantity_settings_tab.h
        presentation/desktop/details/user_quantity_settings_tab.cpp
        presentation/desktop/details/user_settings_tab_parts.h
        presentation/desktop/details/user_settings_tab_parts.cpp
        presentation/desktop/details/user_trade_margin_tab.h
        presentation/desktop/details/user_trade_margin_tab.cpp
        presentation/desktop/details/user_brokerage_tab.h
        presentation/desktop/details/user_brokerage_tab.cpp
        presentation/desktop/details/user_equity_tab.h
        presentation/desktop/details/user_equity_tab.cpp
    DEPENDS feature_users_settings_tabs feature_users_activity_screens feature_users_screens feature_users feature_trade_settings feature_hierarchy core_table core_pickers core_widgets core_themes core_base
)

# The user details module: the details opener in the registry.
brakenvale_add_feature_module(feature_user_details_screens
    SOURCES
        user_details_module.h
        user_details_module.cpp
        user_trades_export_wiring.h
        user_trades_export_wiring.cpp
        user_details_equity_wiring.h
        user_details_equity_wiring.cpp
    DEPENDS feature_user_details_screens feature_users_activity_screens feature_users_activity feature_account_stream feature_account_stream_module feature_positions feature_trading_chart feature_users_screens feature_users_settings_tabs feature_users feature_auth config core_shell
)

# The trades export and the equity check read the account stream's filter scope, whose records
# share a name with the users feature's trade settings record: compiled on their own.
set_source_files_properties(user_trades_export_wiring.cpp user_details_equity_wiring.cpp
                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
