brakenvale_add_test(core_widgets_test
    SOURCES
        widgets/desktop/common/widget_test_window.h
        widgets/desktop/common/dialog_geometry_test.cpp
        widgets/desktop/common/action_button_base_test.cpp
        widgets/desktop/common/common_dialog_test.cpp
        widgets/desktop/common/file_dialog_test_support.h
        widgets/desktop/common/file_picker_dialog_test.cpp
        widgets/desktop/common/toast_and_notice_test.cpp
        widgets/desktop/common/calendar_rules_test.cpp
        widgets/desktop/common/selection_controls_test.cpp
        widgets/desktop/common/app_dropdown_test.cpp
        widgets/desktop/common/form_controls_test.cpp
        widgets/desktop/common/gallery_test.cpp
        widgets/common/lottie_view_test.cpp
        widgets/common/animation_beat_test.cpp
    DEPENDS core_widgets Qt6::Test
)
