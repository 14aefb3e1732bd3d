brakenvale_add_benchmark(bench_exchange_settings
    SOURCES exchange_settings_bench.cpp
    DEPENDS feature_exchange_settings
)
brakenvale_add_benchmark(bench_exchange_settings_timing
    SOURCES exchange_settings_timing_bench.cpp
    DEPENDS feature_exchange_settings
)
