# The dashboard cards' surface, drawn under each frame of their charts.
brakenvale_add_benchmark(bench_dashboard
    SOURCES dashboard_bench.cpp
    DEPENDS feature_dashboard
)
