# The contracts between the client and the sandbox, one row per endpoint, by area.
brakenvale_add_test(contract_back_office_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        contract/contract_rows.h
        contract/contract_rows.cpp
        contract/admin_contract_test.cpp
        contract/market_setup_contract_test.cpp
        contract/reports_contract_test.cpp
        contract/users_contract_test.cpp
    DEPENDS feature_operations feature_audit_reports feature_exchange_settings feature_symbol_settings feature_tools
            feature_trade_settings feature_settlement feature_settlement_reports feature_pnl_reports feature_dashboard
            feature_settings_views feature_users feature_hierarchy core_storage sandbox
)
