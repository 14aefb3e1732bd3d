brakenvale_add_test(core_pickers_test
    SOURCES
        widgets/desktop/common/widget_test_window.h
        widgets/desktop/common/app_date_picker_test.cpp
        widgets/desktop/common/app_time_picker_test.cpp
        widgets/desktop/common/date_range_picker_button_test.cpp
        widgets/desktop/common/animated_export_button_test.cpp
        widgets/desktop/common/pickers_gallery_test.cpp
        widgets/common/server_logo_avatar_widget_test.cpp
        widgets/common/card_loader_list_test.cpp
        widgets/desktop/common/live_pnl_fakes.h
        widgets/desktop/common/admin_our_net_widget_test.cpp
        widgets/desktop/common/client_profit_loss_widget_test.cpp
    DEPENDS core_pickers Qt6::Test
)
