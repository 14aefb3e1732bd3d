brakenvale_add_test(core_screens_test
    SOURCES
        widgets/desktop/common/widget_test_window.h
        export/export_test_support.h
        widgets/desktop/screens/screen_test_rows.h
        widgets/desktop/screens/list_screen_test.cpp
        widgets/desktop/screens/wizard_frame_test.cpp
        widgets/desktop/screens/gated_section_frame_test.cpp
        widgets/desktop/screens/screens_gallery_test.cpp
        widgets/desktop/screens/report_frame_test.cpp
        widgets/desktop/screens/weak_page_source_test.cpp
        widgets/desktop/screens/page_choices_scope_test.cpp
    DEPENDS core_screens Qt6::Test
)
