# The trading chart: a live quote on a full chart, repaint included, and a cached chart's first frame.
brakenvale_add_benchmark(bench_trading_chart
    SOURCES trading_chart_bench.cpp
    DEPENDS feature_trading_chart
)
