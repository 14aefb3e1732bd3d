brakenvale_add_benchmark(bench_deals
    SOURCES deals_bench.cpp
    DEPENDS feature_deals
)
