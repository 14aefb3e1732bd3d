# The group page's local search and the CSV of a large group.
brakenvale_add_benchmark(bench_trade_settings
    SOURCES trade_settings_bench.cpp
    DEPENDS feature_trade_settings_screens
)
