# The user hierarchy's offline cache: what a save of a large tree costs the UI thread, and the
# worker's encoding.
brakenvale_add_benchmark(bench_user_hierarchy_cache
    SOURCES user_hierarchy_cache_bench.cpp
    DEPENDS feature_users core_storage
)
