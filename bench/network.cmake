brakenvale_add_benchmark(bench_json_decode
    SOURCES json_decode_bench.cpp
    DEPENDS core_base
)
# The DOM parser alone is the anchor the body decoder is measured against.
find_package(simdjson REQUIRED CONFIG)
target_link_libraries(bench_json_decode PRIVATE $<LINK_ONLY:simdjson::simdjson>)
set_source_files_properties(json_decode_bench.cpp PROPERTIES COMPILE_DEFINITIONS SIMDJSON_THREADS_ENABLED=1)
