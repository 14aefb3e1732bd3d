# The group page's local search and the CSV of a large group.
brakenvale_add_benchmark(bench_trade_settings
    SOURCES trade_settings_bench.cpp
    DEPENDS feature_trade_settings_screens
)

# A margin update of an exchange with thousands of symbols over the sandbox on loopback: its
# sequential PUTs and the longest stretch the UI thread's event loop went without a turn.
brakenvale_add_benchmark(bench_trade_settings_margin_update
    SOURCES trade_settings_margin_update_bench.cpp
    DEPENDS feature_trade_settings sandbox core_request core_network
)
