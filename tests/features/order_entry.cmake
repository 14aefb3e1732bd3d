brakenvale_add_test(feature_order_entry_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        core/request/modules_sandbox_fixture.h
        features/order_entry/trade_rules_test.cpp
        features/order_entry/order_state_test.cpp
        features/order_entry/order_placement_test.cpp
        features/order_entry/order_dialog_test_support.h
        features/order_entry/order_dialog_entry_test.cpp
        features/order_entry/order_dialog_display_test.cpp
        features/order_entry/order_dialog_keyboard_test.cpp
        features/order_entry/order_entry_wiring_test.cpp
        features/order_entry/order_dialog_sandbox_test.cpp
        features/order_entry/order_contract_test.cpp
    DEPENDS feature_order_entry feature_order_entry_module feature_market_watch_module feature_trade_settings_module feature_users_module feature_symbol_settings_module
            feature_hierarchy core_storage sandbox
)
