brakenvale_add_benchmark(bench_trade_settings
    SOURCES trade_settings_bench.cpp
    DEPENDS feature_trade_settings
)
