# Rendering one frame of the sign-in animation, as the UI thread pays for it while it plays.
brakenvale_add_benchmark(bench_lottie_view
    SOURCES lottie_view_bench.cpp
    DEPENDS core_widgets
)
# The player is a module the program loads on first use, found where the build puts it.
target_compile_definitions(bench_lottie_view PRIVATE BRAKENVALE_MODULE_FOLDER="${BRAKENVALE_MODULE_FOLDER}")
if(TARGET brakenvale_lottie)
    add_dependencies(bench_lottie_view brakenvale_lottie)
endif()

# One frame of a dialog's entrance over a full page, and one paint of a long tab strip.
brakenvale_add_benchmark(bench_dialog_entrance
    SOURCES dialog_entrance_bench.cpp
    DEPENDS core_widgets
)
