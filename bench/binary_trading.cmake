# The binary trade history's one-second tick.
brakenvale_add_benchmark(bench_binary_trades_tick
    SOURCES binary_trades_tick_bench.cpp
    DEPENDS feature_binary_trading
)
