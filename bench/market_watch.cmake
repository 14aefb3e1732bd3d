# The market watch's tick flush.
brakenvale_add_benchmark(bench_market_watch_flush
    SOURCES market_watch_flush_bench.cpp
    DEPENDS feature_market_watch
)
# The quote table under a full live load (1,000 rows, 20 quotes a second each), and against a
# bare QTableView fed the same 20,000 quotes a second over 1,000, 10,000 and 100,000 rows; its sort
# at those sizes, the longest UI-thread slice until the new order shows.
if(TARGET feature_market_watch_quote_table)
    brakenvale_add_benchmark(bench_market_watch_quote_table
        SOURCES market_watch_quote_table_bench.cpp ui_stall_probe.h
        DEPENDS feature_market_watch_quote_table feature_market_watch Qt6::Test
    )
endif()
# The net positions book's figures on every market watch change (quotes by the market watch's
# rule, the rows' live M2M, the P&L sum and the margin footer).
if(TARGET feature_positions AND TARGET feature_market_watch_module)
    brakenvale_add_benchmark(bench_net_position_figures
        SOURCES net_position_figures_bench.cpp
        DEPENDS feature_market_watch_module feature_market_watch feature_positions
    )
endif()
# One frame of the ticker strip on the top bar's width, beside an opaque widget that draws nothing.
if(TARGET feature_market_watch_panels)
    brakenvale_add_benchmark(bench_ticker_strip_frame
        SOURCES ticker_strip_frame_bench.cpp
        DEPENDS feature_market_watch_panels Qt6::Test
    )
endif()
