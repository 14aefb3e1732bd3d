brakenvale_add_test(feature_settlement_reports_test
    SOURCES
        core/widgets/desktop/common/widget_test_window.h
        core/widgets/desktop/common/dropdown_field_text.h
        core/export/export_test_support.h
        core/widgets/desktop/table/table_column_description_checks.h
        features/settlement_reports/settlement_report_fakes.h
        features/settlement_reports/settlement_statement_test.cpp
        features/settlement_reports/settlement_statement_screens_test.cpp
        features/settlement_reports/settlement_bill_test.cpp
        features/settlement_reports/settlement_summary_sharing_test.cpp
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        features/settlement_reports/settlement_reports_sandbox_test.cpp
    DEPENDS feature_settlement_reports feature_settlement_reports_screens feature_account_stream sandbox Qt6::Test
)
