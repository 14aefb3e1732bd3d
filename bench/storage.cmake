brakenvale_add_benchmark(bench_storage
    SOURCES storage_bench.cpp
    DEPENDS core_storage
)

# The kill-and-reopen soak (built, not run by the test script); needs the test's writer child.
if(TARGET core_storage_box_writer_child)
    brakenvale_add_executable(bench_storage_soak
        SOURCES storage_soak.cpp
        DEPENDS core_storage
    )
    target_compile_definitions(bench_storage_soak PRIVATE
        BV_BOX_WRITER_CHILD="$<TARGET_FILE:core_storage_box_writer_child>")
    add_dependencies(bench_storage_soak core_storage_box_writer_child)
endif()
