# The screen frames features build their lists and wizards from: the book and report screens
# (filter bar, keyed live table, paging, totals, record count, exports) and the wizard frame.
brakenvale_add_library(core_screens
    SOURCES
        widgets/desktop/screens/live_subscription.h
        widgets/desktop/screens/live_subscription.cpp
        widgets/desktop/screens/screen_filters.h
        widgets/desktop/screens/screen_filters.cpp
        widgets/desktop/screens/screen_filter_bar.h
        widgets/desktop/screens/screen_filter_bar.cpp
        widgets/desktop/screens/list_screen_core.h
        widgets/desktop/screens/list_screen_core.cpp
        widgets/desktop/screens/page_choices_scope.h
        widgets/desktop/screens/page_choices_scope.cpp
        widgets/desktop/screens/list_screen.h
        widgets/desktop/screens/book_screen.h
        widgets/desktop/screens/report_screen.h
        widgets/desktop/screens/weak_page_source.h
        widgets/desktop/screens/while_state_lives.h
        widgets/desktop/screens/wizard_frame.h
        widgets/desktop/screens/wizard_frame.cpp
        widgets/desktop/screens/gated_section_frame.h
        widgets/desktop/screens/gated_section_frame.cpp
        widgets/frames/operations_page_body.h
        widgets/desktop/screens/wizard_stepper.h
        widgets/desktop/screens/wizard_stepper.cpp
        widgets/desktop/screens/report_page_wrapper.h
        widgets/desktop/screens/report_page_wrapper.cpp
        widgets/desktop/screens/report_live_figures.h
        widgets/desktop/screens/report_live_figures.cpp
        widgets/desktop/screens/report_export_text.h
        widgets/desktop/screens/report_export_text.cpp
        widgets/desktop/screens/report_drill_down.h
        widgets/desktop/screens/report_drill_down.cpp
    DEPENDS core_storage core_pickers core_widgets core_table core_themes core_base
)
