# The trade SL/limit list of a large exchange: reading and appending one page of 100 rows to what
# is loaded, and one search keystroke over every loaded row.
brakenvale_add_benchmark(bench_operations
    SOURCES operations_bench.cpp
    DEPENDS feature_operations
)
