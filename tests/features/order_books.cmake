brakenvale_add_test(feature_order_books_test
    SOURCES
        core/request/request_test_support.h
        core/request/request_test_support.cpp
        core/export/export_test_support.h
        features/account_stream/book_filter_test_support.h
        features/order_books/engine_order_relay.h
        features/order_books/books_engine_fixture.h
        core/widgets/desktop/common/widget_test_window.h
        features/order_books/order_book_rows_test.cpp
        features/order_books/order_book_screens_test.cpp
        features/order_books/books_sandbox_test.cpp
        features/order_books/staff_documents_sandbox_test.cpp
        features/order_books/net_position_views_test.cpp
        features/order_books/orders_list_bloc_test.cpp
        features/order_books/pending_order_actions_test.cpp
        features/order_books/pending_order_columns_test.cpp
        features/figures/figure_texts.h
        features/order_books/book_figure_texts_test.cpp
        features/order_books/pending_dialog_focus_test.cpp
        core/widgets/desktop/table/table_column_description_checks.h
    DEPENDS feature_order_books feature_positions feature_trades_presentation feature_deals
            feature_users_activity_screens feature_histories_screens feature_pnl_reports_screens core_storage sandbox
)
