# A broker-sized reply through the request layer's transport: the longest UI-thread stall from
# the send to the decoded value.
brakenvale_add_benchmark(bench_reply_body
    SOURCES reply_body_bench.cpp ui_stall_probe.h
    DEPENDS core_request
)
target_include_directories(bench_reply_body PRIVATE ${PROJECT_SOURCE_DIR})
