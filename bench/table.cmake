brakenvale_add_benchmark(bench_table
    SOURCES table_bench.cpp
    DEPENDS core_table
)
