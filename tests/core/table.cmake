brakenvale_add_test(core_table_test
    SOURCES
        widgets/desktop/table/column_state_test.cpp
        widgets/desktop/table/paging_triggers_test.cpp
        widgets/desktop/table/cell_content_test.cpp
        widgets/desktop/table/live_cell_text_test.cpp
        widgets/desktop/table/view_data_table_model_test.cpp
        widgets/desktop/table/live_table_rows_test.cpp
        widgets/desktop/table/view_data_table_test.cpp
        widgets/desktop/table/table_companions_test.cpp
        export/export_test_support.h
        export/table_export_service_test.cpp
        export/admin_trading_export_test.cpp
        export/qt_save_file_dialog_test.cpp
        widgets/desktop/table/sort_order_test.cpp
        widgets/desktop/table/row_order_test.cpp
    DEPENDS core_table
)
