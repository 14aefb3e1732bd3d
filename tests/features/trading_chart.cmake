brakenvale_add_test(feature_trading_chart_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        features/trading_chart/trading_chart_fakes.h
        features/trading_chart/trading_chart_fakes.cpp
        features/trading_chart/live_candle_updater_test.cpp
        features/trading_chart/chart_readers_test.cpp
        features/trading_chart/chart_candle_cache_test.cpp
        features/trading_chart/chart_history_sandbox_test.cpp
        features/trading_chart/trading_chart_cubit_test.cpp
        features/trading_chart/trading_chart_layers_test.cpp
        features/trading_chart/trading_chart_widget_test.cpp
        features/trading_chart/trading_chart_module_test.cpp
    DEPENDS feature_trading_chart feature_trading_chart_module core_storage sandbox
)
