brakenvale_add_benchmark(bench_table
    SOURCES table_bench.cpp
    DEPENDS core_table
)
# The trades book over 100,000 trades: a tab filtered and sorted and a screenful of cells through
# its column description, a live upsert with its flush.
brakenvale_add_benchmark(bench_trades
    SOURCES trades_bench.cpp
    DEPENDS feature_trades_presentation feature_trades core_table
)
# A frame of the filter bar's "View" button (its drop shadow) at rest, hovered and loading.
brakenvale_add_benchmark(bench_view_reset_buttons
    SOURCES view_reset_buttons_bench.cpp
    DEPENDS core_table
)
