# The script master over 20,000 rows: reading its pages, sorting, and one ban toggle's repaint.
brakenvale_add_benchmark(bench_settings_views
    SOURCES settings_views_bench.cpp
    DEPENDS feature_settings_views_screens feature_settings_views
)
