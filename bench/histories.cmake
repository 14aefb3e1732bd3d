brakenvale_add_benchmark(bench_histories
    SOURCES histories_bench.cpp
    DEPENDS feature_histories
)
