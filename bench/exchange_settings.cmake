brakenvale_add_benchmark(bench_exchange_settings
    SOURCES exchange_settings_bench.cpp
    DEPENDS feature_exchange_settings
)
