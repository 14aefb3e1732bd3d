# The price list: pages of 20 merged without repeats and shown in the table, up to 10,000 rows;
# bill comparison amounts read and written to four places, rows sorted by an amount, and bill
# comparison pages of 100 merged and shown up to 20,000 users.
brakenvale_add_benchmark(bench_settlement
    SOURCES settlement_bench.cpp ${PROJECT_SOURCE_DIR}/tests/features/settlement/settlement_fakes.h
    DEPENDS feature_settlement_screens feature_settlement
)

# One price-file import of 25 MB through the request layer to the sandbox on its own thread, with
# the longest UI-thread stall and the memory.
brakenvale_add_benchmark(bench_bhav_copy_import
    SOURCES bhav_copy_import_bench.cpp bench_sandbox_layer.h seeded_sandbox.h ui_stall_probe.h
    DEPENDS feature_settlement sandbox core_request core_network
)
