# The settlement statement of 5,000 users: reading the reply and building both cards, and one
# Interest or Broker Fee switch on the UI thread.
brakenvale_add_benchmark(bench_settlement_reports
    SOURCES settlement_reports_bench.cpp
    DEPENDS feature_settlement_reports_screens feature_settlement_reports
)
