# The shared Username filter over a whole tree of 50,000 and 100,000 users: the longest UI-thread
# stall from the tree's arrival to the names offered.
brakenvale_add_benchmark(bench_view_user_filter
    SOURCES view_user_filter_bench.cpp ui_stall_probe.h
    DEPENDS feature_account_stream
)
