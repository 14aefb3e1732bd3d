# Price ticks from the worker's frame text to a PriceTick on the UI thread.
brakenvale_add_benchmark(bench_tick_throughput
    SOURCES tick_throughput_bench.cpp
    DEPENDS core_socket
)
# The on-demand parser is the anchor the worker's frame reader is measured against.
find_package(simdjson REQUIRED CONFIG)
target_link_libraries(bench_tick_throughput PRIVATE $<LINK_ONLY:simdjson::simdjson>)
set_source_files_properties(tick_throughput_bench.cpp PROPERTIES COMPILE_DEFINITIONS SIMDJSON_THREADS_ENABLED=1)
