# The chart engine's hot paths: time-axis mapping with market gaps, scrolling a long series,
# painting candles, laying out labels and a whole zoomed-out frame.
brakenvale_add_benchmark(bench_chart
    SOURCES chart_bench.cpp
    DEPENDS chart
)
