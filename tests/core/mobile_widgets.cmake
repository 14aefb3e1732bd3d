brakenvale_add_test(core_mobile_widgets_test
    SOURCES
        widgets/common/animated_price_box_test.cpp
        widgets/common/success_dialog_test.cpp
        widgets/common/no_internet_connectivity_listener_test.cpp
        widgets/mobile/bv_button_test.cpp
        widgets/mobile/bv_text_field_test.cpp
        widgets/mobile/bv_text_field_dropdown_test.cpp
        widgets/mobile/tree_line_painter_test.cpp
        widgets/mobile/empty_data_lottie_test.cpp
    DEPENDS core_mobile_widgets Qt6::Test
)
# Draws the widgets in both themes as PNG files (first argument: the folder), for checking by eye.
brakenvale_add_executable(mobile_widgets_gallery
    SOURCES widgets/mobile/mobile_widgets_gallery.cpp
    DEPENDS core_mobile_widgets
)
