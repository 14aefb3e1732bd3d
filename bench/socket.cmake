# Price ticks from the worker's frame text to a PriceTick on the UI thread.
brakenvale_add_benchmark(bench_tick_throughput
    SOURCES tick_throughput_bench.cpp
    DEPENDS core_socket
)
