# The profit-and-loss report over 1,000 children with 5 open positions each and 2,000 quotes: one
# market watch change of a held symbol (live columns, footer and boxes), and one of another symbol;
# the page, a market move and the exports at 5,000 and 50,000 children.
brakenvale_add_benchmark(bench_pnl_reports
    SOURCES pnl_reports_bench.cpp ui_stall_probe.h
    DEPENDS feature_pnl_reports_screens feature_pnl_reports
)
# The spreadsheet writer is loaded from where the build puts it.
target_compile_definitions(bench_pnl_reports PRIVATE BRAKENVALE_MODULE_FOLDER="${BRAKENVALE_MODULE_FOLDER}")
add_dependencies(bench_pnl_reports brakenvale_xlsx)
