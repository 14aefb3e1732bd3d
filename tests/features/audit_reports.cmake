# Audit reports, activity part: profile and back-office activity, their views and dialogs.
brakenvale_add_test(feature_audit_reports_activity_test
    SOURCES
        core/widgets/desktop/common/widget_test_window.h
        features/audit_reports/activity_views_test.cpp
        features/audit_reports/change_log_panel_test.cpp
        features/audit_reports/activity_reports_view_test.cpp
    DEPENDS feature_audit_reports_activity feature_audit_reports_activity_screens Qt6::Test
)
