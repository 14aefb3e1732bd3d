# The audit reports' hot paths on the UI thread: a live credit upserted into a credit history of
# 10,000 rows (with its footer total), and a page of 20 trade logs merged into 10,000 held.
brakenvale_add_benchmark(bench_audit_reports
    SOURCES audit_reports_bench.cpp
    DEPENDS feature_audit_reports core_table
)

# Audit reports, activity part: display rows of 10,000 changes and a page appended to 10,000
# (the panel's rules alone, and the shown panel with its table).
brakenvale_add_benchmark(bench_audit_reports_activity
    SOURCES audit_reports_activity_bench.cpp
    DEPENDS feature_audit_reports_activity feature_audit_reports_activity_screens core_table core_themes
)

# The Credit History page of a client with 10,000 and 50,000 movements over the sandbox on its own
# thread: the first rows and three more pages, and the spreadsheet export of every movement, with
# the longest UI-thread stall and the memory.
brakenvale_add_benchmark(bench_credit_history_page
    SOURCES credit_history_page_bench.cpp bench_sandbox_layer.h seeded_sandbox.h ui_stall_probe.h
    DEPENDS feature_audit_reports_screens feature_audit_reports sandbox core_request core_network core_table
)
# The spreadsheet writer is loaded from where the build puts it.
target_compile_definitions(bench_credit_history_page PRIVATE BRAKENVALE_MODULE_FOLDER="${BRAKENVALE_MODULE_FOLDER}")
add_dependencies(bench_credit_history_page brakenvale_xlsx)
