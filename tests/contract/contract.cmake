# The endpoint contracts between the client and the sandbox over one harness (contract_table), one
# table per area of the endpoint catalogue: each row runs the sandbox's reply through the client's
# reader and the client's body through the sandbox's parser. Two binaries, so that each links only
# the features of its tables.

# The harness both binaries run their tables over.
set(contract_harness_sources
    core/request/request_test_support.h
    core/request/request_test_support.cpp
    contract/contract_table.h
    contract/contract_table.cpp
    contract/contract_lookups.h
    contract/contract_lookups.cpp
    contract/contract_absent_reads.h
    contract/contract_absent_reads.cpp
    contract/contract_rows.h
)

brakenvale_add_test(contract_test
    SOURCES
        ${contract_harness_sources}
        contract/trading_contract.h
        contract/trading_contract_test.cpp
        contract/trading_body_contract_test.cpp
        contract/auth_contract_test.cpp
        contract/support_contract_test.cpp
        contract/upload_contract_test.cpp
    DEPENDS feature_orders feature_deals feature_positions feature_order_entry feature_histories feature_users feature_users_activity
            feature_audit_reports feature_binary_trading feature_pnl_reports feature_operations feature_trades
            feature_trading_chart feature_auth feature_auth_desktop feature_app_version feature_market_watch feature_surveillance
            feature_support_chat feature_trade_settings feature_symbol_settings core_request core_storage sandbox
)

# The back office's endpoints (administration, market setup, reports, users), one row each.
brakenvale_add_test(contract_back_office_test
    SOURCES
        ${contract_harness_sources}
        contract/admin_contract_test.cpp
        contract/market_setup_contract_test.cpp
        contract/reports_contract_test.cpp
        contract/users_contract_test.cpp
        contract/user_settings_contract_test.cpp
        contract/back_office_reads_contract_test.cpp
        contract/setting_effect_sharing_test.cpp
    DEPENDS feature_operations feature_audit_reports feature_exchange_settings feature_symbol_settings feature_tools
            feature_trade_settings feature_settlement feature_settlement_reports feature_pnl_reports feature_dashboard
            feature_settings_views feature_users feature_users_activity feature_hierarchy feature_users_settings_tabs feature_audit_reports_activity feature_users_form feature_market_watch core_storage sandbox
)

# The personal-details edit takes the wizard's state, whose trade setting record bears the market
# watch's record's plain name: that file is compiled on its own.
set_source_files_properties(contract/user_settings_contract_test.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# What each saved setting changes in the next order: the settings saved through the screens' own
# holders and writers, the order placed against the sandbox and its charge, margin or refusal.
brakenvale_add_test(setting_effect_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        contract/setting_effect_test.cpp
    DEPENDS feature_users_settings_tabs feature_users feature_trade_settings feature_symbol_settings
            feature_order_entry feature_settings_views feature_pnl_reports core_storage sandbox
)

# The lookups of QJsonObject and QJsonValue by key are taken over in these binaries alone, beside
# Qt's own: that file is compiled on its own.
set_source_files_properties(contract/contract_lookups.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
foreach(contract_binary contract_test contract_back_office_test)
    target_compile_definitions(${contract_binary} PRIVATE
        BRAKENVALE_CONTRACT_ABSENT_FIELDS="${CMAKE_CURRENT_LIST_DIR}/contract_absent_fields.txt")
endforeach()

# Every URL of the endpoint catalogues, shared and per feature: paths, query items under their
# rules and path parameters that cannot leave their segment.
brakenvale_add_test(endpoint_catalogue_test
    SOURCES
        contract/endpoint_catalogue_test.cpp
    DEPENDS core_network feature_deals feature_orders feature_positions feature_order_entry feature_auth
            feature_histories feature_market_watch feature_app_version feature_binary_trading
            feature_dashboard feature_exchange_settings feature_pnl_reports feature_settings_views
            feature_settlement feature_settlement_reports feature_support_chat feature_surveillance
            feature_symbol_settings feature_tools feature_trade_settings feature_trades feature_trading_chart
            feature_users_activity feature_users_settings_tabs feature_users feature_audit_reports
            feature_operations
)

# Every call site that sends a request that acts, its answer and the look-up of its outcome lost:
# what the call tells, and the key its second press goes under.
brakenvale_add_test(unknown_outcome_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        contract/unknown_outcome_test.cpp
    DEPENDS feature_orders feature_positions feature_order_entry feature_histories feature_users feature_users_activity
            feature_binary_trading feature_operations feature_trades feature_auth feature_auth_desktop feature_market_watch
            feature_surveillance feature_support_chat feature_trade_settings feature_symbol_settings
            feature_exchange_settings feature_settlement feature_users_settings_tabs feature_order_books core_request
            core_storage sandbox
)
