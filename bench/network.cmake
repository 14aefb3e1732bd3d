brakenvale_add_benchmark(bench_json_decode
    SOURCES json_decode_bench.cpp
    DEPENDS core_base
)
