brakenvale_add_benchmark(bench_user_settings
    SOURCES user_settings_bench.cpp
    DEPENDS feature_users_settings_tabs feature_account_stream
)

# The credit tab's ledger: a large history sorted newest first and de-duplicated.
brakenvale_add_benchmark(bench_user_credit_ledger
    SOURCES user_credit_ledger_bench.cpp
    DEPENDS feature_users
)
