# The market watch's tick flush.
brakenvale_add_benchmark(bench_market_watch_flush
    SOURCES market_watch_flush_bench.cpp
    DEPENDS feature_market_watch
)
