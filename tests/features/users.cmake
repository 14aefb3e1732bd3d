brakenvale_add_test(feature_users_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        core/request/modules_sandbox_fixture.h
        core/export/export_test_support.h
        features/users/user_records_test.cpp
        features/users/user_lists_sandbox_test.cpp
        features/users/user_hierarchy_cache_test.cpp
        features/users/user_details_test.cpp
        features/users/user_details_replies_test.cpp
        features/users/user_form_state_test.cpp
        features/users/brokerage_rules_test_support.h
        features/users/brokerage_type_rules_test.cpp
        features/users/exchange_settings_rules_test.cpp
        features/users/brokerage_getters_apply_test.cpp
        features/users/offline_draft_engine.h
        features/users/create_user_draft_offline_test.cpp
        features/users/user_form_rules_test_support.h
        features/users/user_form_field_edit_test.cpp
        features/users/user_form_validation_test.cpp
        features/users/user_form_sharing_quota_test.cpp
        features/users/user_form_parent_trigger_rules_test.cpp
        features/users/user_create_draft_test_support.h
        features/users/user_create_draft_records_test.cpp
        features/users/user_create_draft_sandbox_test.cpp
    DEPENDS feature_users feature_users_module core_storage sandbox
)

# The user activity tabs' records, readers, sandbox routes and state holders.
brakenvale_add_test(feature_user_activity_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        features/users/settlement_payment_records_test.cpp
        features/users/user_accounting_sandbox_test.cpp
        features/users/user_accounting_bloc_test.cpp
        features/users/user_credit_records_test.cpp
        features/users/user_credit_sandbox_test.cpp
        features/users/user_positions_test.cpp
        features/users/user_trade_import_sandbox_test.cpp
        features/users/user_status_sandbox_test.cpp
        features/users/user_rejection_log_test.cpp
        features/users/user_order_tabs_test.cpp
        features/users/activity_replies_test.cpp
    DEPENDS feature_users feature_users_activity feature_users_module feature_users_screens feature_settlement
            feature_settlement_module feature_positions_module feature_orders_module sandbox
)

brakenvale_add_test(feature_users_screens_test
    SOURCES
        core/widgets/desktop/table/table_column_description_checks.h
        core/widgets/desktop/common/widget_test_window.h
        features/users/user_screens_fixtures.h
        features/users/search_user_bloc_test.cpp
        features/users/user_tree_rows_test.cpp
        features/users/user_search_dialog_test.cpp
        features/users/inactive_user_list_bloc_test.cpp
        features/users/inactive_user_list_page_test.cpp
        features/users/user_hierarchy_role_counts_footer_test.cpp
    DEPENDS feature_users_screens core_storage
)

brakenvale_add_test(feature_user_form_test
    SOURCES
        core/request/request_test_support.h
        core/request/modules_sandbox_fixture.h
        core/request/request_test_support.cpp
        features/users/user_form_fixtures.h
        features/users/offline_draft_engine.h
        features/users/user_form_bloc_test_support.h
        features/users/user_form_bloc_events_test.cpp
        features/users/user_form_bloc_flows_test.cpp
        features/users/users_module_fixture.h
        features/users/user_form_sandbox_test.cpp
        features/users/user_form_trading_test_support.h
        features/users/user_form_exchange_allow_rules_test.cpp
        features/users/user_form_trading_holder_test.cpp
        features/users/user_form_trading_rules_test.cpp
        features/users/user_form_trading_sandbox_test.cpp
        features/users/create_broker_bloc_test.cpp
    DEPENDS feature_users_form feature_users feature_users_module feature_trade_settings_module core_storage sandbox
)

brakenvale_add_test(feature_user_settings_tabs_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        features/users/user_settings_tabs_fakes.h
        features/users/user_settings_tabs_test.cpp
        features/users/user_settings_tabs_sandbox_test.cpp
        features/users/user_quantity_settings_test.cpp
        features/users/trade_settings_exchange_list_test.cpp
        features/users/user_trade_margin_test.cpp
        features/users/user_trade_margin_tab_test.cpp
        features/users/user_brokerage_settings_test.cpp
        features/users/user_equity_settings_test.cpp
    DEPENDS feature_users_settings_tabs feature_users_module feature_users feature_account_stream feature_trade_settings feature_trade_settings_module core_storage sandbox
)

brakenvale_add_test(feature_users_wizard_screens_test
    SOURCES
        core/widgets/desktop/common/widget_test_window.h
        core/request/request_test_support.h
        core/request/modules_sandbox_fixture.h
        core/request/request_test_support.cpp
        features/users/user_form_fixtures.h
        features/users/create_user_wizard_advance_test.cpp
        features/users/create_user_permissions_test.cpp
        features/users/create_user_start_test.cpp
        features/users/users_module_fixture.h
        features/users/user_form_wizard_screens_test.cpp
        features/users/create_user_draft_session_test.cpp
        features/users/update_access_test.cpp
        features/users/profile_summary_rows_test.cpp
    DEPENDS feature_users_wizard_screens feature_users_wizard_screens_module feature_users_screens feature_users_form
            feature_users feature_users_module core_storage sandbox Qt6::Test
)

# The user wizard's step views over a real state holder, driven by typing and clicks.
brakenvale_add_test(feature_users_wizard_steps_test
    SOURCES
        core/request/request_test_support.h
        core/request/modules_sandbox_fixture.h
        core/request/request_test_support.cpp
        features/users/user_form_fixtures.h
        features/users/user_form_steps_test_support.h
        features/users/user_form_steps_navigation_test.cpp
        features/users/user_form_personal_details_view_test.cpp
        features/users/user_form_trigger_broker_steps_test.cpp
        features/users/users_module_fixture.h
        features/users/user_form_steps_sandbox_test.cpp
        features/users/user_form_brokerage_start.h
        features/users/user_form_exchange_steps_test.cpp
        features/users/user_form_equity_broker_steps_test.cpp
        core/widgets/desktop/table/table_column_description_checks.h
    DEPENDS feature_users_wizard_screens feature_users_form feature_users feature_users_module
            feature_trade_settings_module core_storage sandbox
)

# The activity tabs' screens, offscreen.
brakenvale_add_test(feature_user_activity_screens_test
    SOURCES
        core/export/export_test_support.h
        core/widgets/desktop/table/table_column_description_checks.h
        core/widgets/desktop/common/widget_test_window.h
        features/users/user_activity_tabs_test_support.h
        features/users/user_activity_orders_trades_test.cpp
        features/users/user_activity_positions_test.cpp
        features/users/user_accounting_tab_test.cpp
        features/users/user_credit_tab_test.cpp
        features/users/user_activity_filter_bar_test.cpp
        features/users/user_details_table_export_test.cpp
    DEPENDS feature_users_activity_screens feature_users_activity feature_users feature_settlement
)

# The user details dialog and its tab screens, offscreen over the settings tabs' state holders.
brakenvale_add_test(feature_user_details_screens_test
    SOURCES
        core/export/export_test_support.h
        core/widgets/desktop/table/table_column_description_checks.h
        core/widgets/desktop/common/widget_test_window.h
        features/users/user_screens_fixtures.h
        features/users/user_settings_tabs_fakes.h
        features/users/user_details_screens_test.cpp
        features/users/user_margin_brokerage_tabs_test.cpp
        features/users/user_settings_tab_columns_test.cpp
    DEPENDS feature_user_details_screens feature_users_screens feature_users_settings_tabs feature_users core_storage
)

# The equity rules take the administrator's trade setting record under its plain name, which the
# market watch's record also bears: that test is compiled on its own.
set_source_files_properties(features/users/user_equity_settings_test.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
