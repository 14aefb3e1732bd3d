# The chart engine's hot paths: time-axis mapping with market gaps, scrolling a long series,
# painting candles, laying out labels and a whole zoomed-out frame.
brakenvale_add_benchmark(bench_chart
    SOURCES chart_bench.cpp
    DEPENDS chart
)
# The indicator framework and the entry element: live ticks, full computations, panned frames.
brakenvale_add_benchmark(bench_chart_indicators
    SOURCES chart_indicator_bench.cpp
    DEPENDS chart
)
# The oscillators and channels: a full computation and a live tick of each kind.
brakenvale_add_benchmark(bench_chart_oscillators
    SOURCES chart_oscillator_bench.cpp
    DEPENDS chart
)
# The drawing layer: hit tests over 50 drawings per mouse move.
brakenvale_add_benchmark(bench_chart_drawings
    SOURCES chart_drawing_bench.cpp
    DEPENDS chart
)
