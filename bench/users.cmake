brakenvale_add_benchmark(bench_user_form
    SOURCES user_form_bench.cpp
    DEPENDS feature_users
)
