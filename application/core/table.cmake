# The shared data table, its cells and companions, and the table exports.
find_package(Qt6 REQUIRED COMPONENTS PrintSupport)
find_package(PkgConfig REQUIRED)
pkg_check_modules(xlsxwriter REQUIRED IMPORTED_TARGET GLOBAL xlsxwriter)

brakenvale_add_library(core_table
    SOURCES
        widgets/desktop/table/table_logging.h
        widgets/desktop/table/table_logging.cpp
        widgets/desktop/table/content_fit_measurer.h
        widgets/desktop/table/content_fit_measurer.cpp
        widgets/desktop/table/view_table_column.h
        widgets/desktop/table/view_table_column.cpp
        widgets/desktop/table/cell_content.h
        widgets/desktop/table/cell_content.cpp
        widgets/desktop/table/view_table_cell_styles.h
        widgets/desktop/table/view_table_cell_styles.cpp
        widgets/desktop/table/column_state.h
        widgets/desktop/table/column_state.cpp
        widgets/desktop/table/paging_triggers.h
        widgets/desktop/table/paging_triggers.cpp
        widgets/desktop/table/table_row_source.h
        widgets/desktop/table/table_column_description.h
        widgets/desktop/table/staff_document_layout.h
        widgets/desktop/table/live_table_rows.h
        widgets/desktop/table/live_table_rows.cpp
        widgets/desktop/table/view_data_table_model.h
        widgets/desktop/table/view_data_table_model.cpp
        widgets/desktop/table/view_table_delegate.h
        widgets/desktop/table/view_table_delegate.cpp
        widgets/desktop/table/view_table_header.h
        widgets/desktop/table/view_table_header.cpp
        widgets/desktop/table/view_data_table_footer.h
        widgets/desktop/table/view_data_table_footer.cpp
        widgets/desktop/table/view_record_count.h
        widgets/desktop/table/view_record_count.cpp
        widgets/desktop/table/record_count_widget.h
        widgets/desktop/table/record_count_widget.cpp
        widgets/desktop/table/view_reset_buttons.h
        widgets/desktop/table/view_reset_buttons.cpp
        widgets/desktop/table/table_bottom_pagination_loader.h
        widgets/desktop/table/table_bottom_pagination_loader.cpp
        widgets/desktop/table/table_selection_checkbox.h
        widgets/desktop/table/table_selection_checkbox.cpp
        widgets/desktop/table/table_selection_column.h
        widgets/desktop/table/table_cell_editors.h
        widgets/desktop/table/table_cell_editors.cpp
        widgets/desktop/table/view_data_table.h
        widgets/desktop/table/view_data_table.cpp
        export/export_logging.h
        export/export_logging.cpp
        export/export_table.h
        export/export_file_saver.h
        export/export_file_saver.cpp
        export/desktop_file_opener.h
        export/desktop_file_opener.cpp
        export/qt_save_file_dialog.h
        export/qt_save_file_dialog.cpp
        export/spreadsheet_writer.h
        export/spreadsheet_writer.cpp
        export/paper_colors.h
        export/pdf_table_writer.h
        export/pdf_table_writer.cpp
        export/table_export_service.h
        export/table_export_service.cpp
        export/admin_trading_export_params.h
        export/admin_trading_export_params.cpp
        export/admin_trading_export_filter_mapper.h
        export/admin_trading_export_filter_mapper.cpp
        export/byte_downloader.h
        export/network_byte_downloader.h
        export/network_byte_downloader.cpp
        export/admin_trading_export_service.h
        export/admin_trading_export_service.cpp
        export/admin_trading_export_launcher.h
        export/admin_trading_export_launcher.cpp
        widgets/desktop/table/sort_order.h
        widgets/desktop/table/sort_order.cpp
        widgets/desktop/table/live_cell_text.h
        widgets/desktop/table/live_cell_text.cpp
        widgets/desktop/table/row_order.h
        widgets/desktop/table/row_order.cpp
        widgets/desktop/table/next_page_offer.h
    DEPENDS core_mobile_widgets core_themes core_network core_base Qt6::PrintSupport
)

# The spreadsheet writer and the zip and crypto libraries below it load with the first
# spreadsheet export, not at start: a module beside the executable (workbook_module.h).
add_library(brakenvale_xlsx MODULE
    export/workbook_module.h
    export/workbook_module.cpp)
find_package(ZLIB REQUIRED)
target_link_libraries(brakenvale_xlsx PRIVATE brakenvale_options PkgConfig::xlsxwriter ZLIB::ZLIB)
set_target_properties(brakenvale_xlsx PROPERTIES
    OUTPUT_NAME brakenvale_xlsx
    LIBRARY_OUTPUT_DIRECTORY ${BRAKENVALE_MODULE_FOLDER})
