brakenvale_add_benchmark(bench_support_chat
    SOURCES support_chat_bench.cpp
    DEPENDS feature_support_chat
)
