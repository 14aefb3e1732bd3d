brakenvale_add_test(feature_pnl_reports_test
    SOURCES
        core/widgets/desktop/common/widget_test_window.h
        core/export/export_test_support.h
        features/pnl_reports/report_fake_market.h
        features/pnl_reports/pnl_figures_test.cpp
        features/pnl_reports/pnl_report_sources_test.cpp
        features/pnl_reports/pnl_report_view_test.cpp
        features/pnl_reports/binary_children_pnl_test.cpp
        features/pnl_reports/position_summary_reports_test.cpp
        features/pnl_reports/symbol_wise_position_test.cpp
        features/pnl_reports/weekly_profit_loss_test.cpp
        features/pnl_reports/script_position_tracking_test.cpp
        features/pnl_reports/user_wise_pnl_test.cpp
        features/pnl_reports/symbol_drill_downs_test.cpp
        features/pnl_reports/realised_pl_columns_test.cpp
    DEPENDS feature_pnl_reports feature_pnl_reports_screens Qt6::Test
)
