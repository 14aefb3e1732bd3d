# The formatting hot path of live prices: price texts and tick times.
brakenvale_add_benchmark(bench_number_format
    SOURCES number_format_bench.cpp
    DEPENDS core_themes
)
