# The market watch's live quote table: its columns, arrangement and font holders, display order,
# cells, keys and row drag, over the shared data table.
brakenvale_add_library(feature_market_watch_quote_table
    SOURCES
        presentation/desktop/quote_table/quote_table_columns.h
        presentation/desktop/quote_table/quote_table_columns.cpp
        presentation/desktop/quote_table/quote_column_description.h
        presentation/desktop/quote_table/quote_column_description.cpp
        presentation/desktop/quote_table/arrange_symbol_bloc.h
        presentation/desktop/quote_table/arrange_symbol_bloc.cpp
        presentation/desktop/quote_table/symbol_font_bloc.h
        presentation/desktop/quote_table/symbol_font_bloc.cpp
        presentation/desktop/quote_table/quote_table_order.h
        presentation/desktop/quote_table/quote_table_order.cpp
        presentation/desktop/quote_table/quote_table_rows.h
        presentation/desktop/quote_table/quote_table_rows.cpp
        presentation/desktop/quote_table/quote_row_flashes.h
        presentation/desktop/quote_table/quote_row_flashes.cpp
        presentation/desktop/quote_table/quote_table_drag.h
        presentation/desktop/quote_table/quote_table_drag.cpp
        presentation/desktop/quote_table/quote_table_dialogs.h
        presentation/desktop/quote_table/quote_table_dialogs.cpp
        presentation/desktop/quote_table/market_data_table.h
        presentation/desktop/quote_table/market_data_table.cpp
        presentation/desktop/quote_table/market_data_table_impl.h
        presentation/desktop/quote_table/market_data_table_input.cpp
        presentation/desktop/quote_table/market_data_table_quotes.cpp
        presentation/desktop/quote_table/market_data_table_columns.cpp
    DEPENDS feature_market_watch core_table core_widgets core_mobile_widgets core_themes core_base
)
