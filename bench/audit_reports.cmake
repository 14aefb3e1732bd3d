# Audit reports, activity part: display rows of 10,000 changes and a page appended to 10,000.
brakenvale_add_benchmark(bench_audit_reports_activity
    SOURCES audit_reports_activity_bench.cpp
    DEPENDS feature_audit_reports_activity
)
