# Calendars, time and range pickers, loading placeholders, live P&L figures, the server logo
# avatar and the export button: the shared controls built on the dialog layer and the table.
brakenvale_add_library(core_pickers
    SOURCES
        widgets/desktop/common/picker_clock.h
        widgets/desktop/common/anchored_popup.h
        widgets/desktop/common/anchored_popup.cpp
        widgets/desktop/common/popup_panel.h
        widgets/desktop/common/popup_panel.cpp
        widgets/desktop/common/calendar_day_cell.h
        widgets/desktop/common/calendar_day_cell.cpp
        widgets/desktop/common/calendar_chevron.h
        widgets/desktop/common/calendar_chevron.cpp
        widgets/desktop/common/app_date_picker.h
        widgets/desktop/common/app_date_picker.cpp
        widgets/desktop/common/app_calendar.h
        widgets/desktop/common/app_calendar.cpp
        widgets/desktop/common/app_time_picker.h
        widgets/desktop/common/app_time_picker.cpp
        widgets/desktop/common/date_range_calendar_popup.h
        widgets/desktop/common/date_range_calendar_popup.cpp
        widgets/desktop/common/date_range_picker_button.h
        widgets/desktop/common/date_range_picker_button.cpp
        widgets/desktop/common/custom_date_range_picker_dialog.h
        widgets/desktop/common/custom_date_range_picker_dialog.cpp
        widgets/desktop/common/export_format_icon.h
        widgets/desktop/common/export_format_icon.cpp
        widgets/desktop/common/animated_export_button.h
        widgets/desktop/common/animated_export_button.cpp
    DEPENDS core_widgets core_table core_themes core_base
)
