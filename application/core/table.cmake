# The shared data table, its cells and companions, and the table exports.
find_package(Qt6 REQUIRED COMPONENTS PrintSupport)
find_package(PkgConfig REQUIRED)
pkg_check_modules(xlsxwriter REQUIRED IMPORTED_TARGET GLOBAL xlsxwriter)

brakenvale_add_library(core_table
    SOURCES
        widgets/desktop/table/table_logging.h
        widgets/desktop/table/table_logging.cpp
        widgets/desktop/table/view_table_column.h
        widgets/desktop/table/view_table_column.cpp
        widgets/desktop/table/cell_spec.h
        widgets/desktop/table/cell_spec.cpp
        widgets/desktop/table/view_table_cell_styles.h
        widgets/desktop/table/view_table_cell_styles.cpp
        widgets/desktop/table/column_state.h
        widgets/desktop/table/column_state.cpp
        widgets/desktop/table/paging_triggers.h
        widgets/desktop/table/paging_triggers.cpp
        widgets/desktop/table/table_row_source.h
        widgets/desktop/table/view_data_table_model.h
        widgets/desktop/table/view_data_table_model.cpp
        widgets/desktop/table/view_table_delegate.h
        widgets/desktop/table/view_table_delegate.cpp
        widgets/desktop/table/view_table_header.h
        widgets/desktop/table/view_table_header.cpp
        widgets/desktop/table/view_data_table_footer.h
        widgets/desktop/table/view_data_table_footer.cpp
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
    DEPENDS core_themes core_base PkgConfig::xlsxwriter Qt6::PrintSupport
)
