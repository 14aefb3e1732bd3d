# The user details' activity tabs below their screens: positions with the trade import, trades,
# pending orders, the rejection log and the credit book; their records, readers, live scope and
# state holders.
brakenvale_add_library(feature_users_activity
    SOURCES
        domain/user_positions.h
        domain/user_positions.cpp
        data/user_position_data_source.h
        data/user_position_data_source.cpp
        presentation/user_position_bloc.h
        presentation/user_position_bloc.cpp
        domain/user_rejection_log.h
        domain/user_rejection_log.cpp
        data/user_rejection_log_data_source.h
        data/user_rejection_log_data_source.cpp
        presentation/user_rejection_log_bloc.h
        presentation/user_rejection_log_bloc.cpp
        domain/user_details_stream_scope.h
        domain/user_details_stream_scope.cpp
        domain/user_order_tabs.h
        domain/user_order_tabs.cpp
        data/user_order_tabs_data_source.h
        data/user_order_tabs_data_source.cpp
        presentation/user_pending_order_bloc.h
        presentation/user_pending_order_bloc.cpp
        presentation/user_trades_bloc.h
        presentation/user_trades_bloc.cpp
        presentation/user_credit_bloc.h
        presentation/user_credit_bloc.cpp
        presentation/user_details_stream_binding.h
        presentation/user_details_stream_binding.cpp
    DEPENDS feature_users feature_positions feature_orders feature_order_books feature_account_stream core_request core_network core_base
)

# The activity tabs' screens: standalone tab widgets over those state holders, with a factory
# that the user details dialog places.
brakenvale_add_library(feature_users_activity_screens
    SOURCES
        presentation/desktop/user_activity_tabs.h
        presentation/desktop/user_activity_tabs.cpp
        presentation/desktop/activity/user_activity_tab_frame.h
        presentation/desktop/activity/user_activity_tab_frame.cpp
        presentation/desktop/activity/user_trades_tab.cpp
        presentation/desktop/activity/user_pending_orders_tab.cpp
        presentation/desktop/activity/user_rejection_log_tab.cpp
        presentation/desktop/activity/user_positions_tab.cpp
        presentation/desktop/activity/user_trade_upload_dialog.cpp
        presentation/desktop/activity/user_accounting_tab.cpp
        presentation/desktop/activity/user_credit_tab.cpp
        presentation/desktop/user_details_table_export.h
        presentation/desktop/user_details_table_export.cpp
    DEPENDS feature_users_activity feature_order_books feature_positions core_table core_widgets core_themes core_base
)
