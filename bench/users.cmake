brakenvale_add_benchmark(bench_user_settings
    SOURCES user_settings_bench.cpp
    DEPENDS feature_users_settings_tabs feature_account_stream
)
