brakenvale_add_benchmark(bench_surveillance
    SOURCES surveillance_bench.cpp
    DEPENDS feature_surveillance core_table
)
