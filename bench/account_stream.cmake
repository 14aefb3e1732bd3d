# The shared Username filter over a whole tree of 50,000 and 100,000 users: the longest UI-thread
# stall from the tree's arrival to the names offered.
brakenvale_add_benchmark(bench_view_user_filter
    SOURCES view_user_filter_bench.cpp ui_stall_probe.h
    DEPENDS feature_account_stream
)
# The books' filter options over a list of 100,000 users: a screen's look-up of a chosen name, and
# the first look-up after the shared user filter lists others (the whole cost of a new list).
brakenvale_add_benchmark(bench_book_filter_options
    SOURCES book_filter_options_bench.cpp
    DEPENDS feature_account_stream
)
