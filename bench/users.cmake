brakenvale_add_benchmark(bench_users
    SOURCES users_bench.cpp
    DEPENDS feature_users_screens
)
