# Rendering one frame of the sign-in animation, as the UI thread pays for it while it plays.
brakenvale_add_benchmark(bench_lottie_view
    SOURCES lottie_view_bench.cpp
    DEPENDS core_widgets
)

# One frame of a dialog's entrance over a full page, and one paint of a long tab strip.
brakenvale_add_benchmark(bench_dialog_entrance
    SOURCES dialog_entrance_bench.cpp
    DEPENDS core_widgets
)
