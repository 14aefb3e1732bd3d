# The audit reports: the shared readers, banned scripts, expiry and spread texts, the activity
# log holder, credit history (live rows, the page and its export over the sandbox) and trade logs.
brakenvale_add_test(feature_audit_reports_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        core/export/export_test_support.h
        core/widgets/desktop/table/table_column_description_checks.h
        features/audit_reports/audit_report_readers_test.cpp
        features/audit_reports/credit_history_test.cpp
        features/audit_reports/trade_logs_test.cpp
        features/audit_reports/activity_log_test.cpp
    DEPENDS feature_audit_reports feature_audit_reports_screens core_request core_storage sandbox Qt6::Test
)

# Audit reports, activity part: profile and back-office activity, their views and dialogs.
brakenvale_add_test(feature_audit_reports_activity_test
    SOURCES
        core/widgets/desktop/common/widget_test_window.h
        core/widgets/desktop/table/table_column_description_checks.h
        features/audit_reports/activity_views_test.cpp
        features/audit_reports/change_log_panel_test.cpp
        features/audit_reports/activity_reports_view_test.cpp
    DEPENDS feature_audit_reports_activity feature_audit_reports_activity_screens Qt6::Test
)
