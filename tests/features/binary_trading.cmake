brakenvale_add_test(feature_binary_trading_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        features/binary_trading/binary_readers_test.cpp
        features/binary_trading/binary_rules_test.cpp
        features/binary_trading/binary_trading_bloc_test.cpp
        features/binary_trading/binary_sandbox_test.cpp
        features/binary_trading/binary_trades_list_model_test.cpp
        features/binary_trading/binary_trading_fakes.h
        features/binary_trading/binary_workspace_test.cpp
        features/binary_trading/binary_chart_pane_test.cpp
        features/binary_trading/binary_market_prices_test.cpp
    DEPENDS feature_binary_trading feature_binary_trading_module core_storage sandbox
)
