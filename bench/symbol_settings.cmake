brakenvale_add_benchmark(bench_symbol_settings
    SOURCES symbol_settings_bench.cpp
    DEPENDS feature_symbol_settings
)
