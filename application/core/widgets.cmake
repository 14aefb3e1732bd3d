# The shared desktop controls and dialogs every screen is built from.
find_package(Qt6 REQUIRED COMPONENTS Svg)

brakenvale_add_library(core_widgets
    SOURCES
        widgets/desktop/common/widgets_logging.h
        widgets/desktop/common/widgets_logging.cpp
        widgets/common/lottie_module.h
        widgets/desktop/common/svg_module.h
        widgets/desktop/common/widget_tokens.h
        widgets/desktop/common/widget_tokens.cpp
        widgets/desktop/common/app_fonts.h
        widgets/desktop/common/app_fonts.cpp
        widgets/desktop/common/semantic_identifiers.h
        widgets/desktop/common/semantic_identifiers.cpp
        widgets/desktop/common/app_semantics.h
        widgets/desktop/common/app_semantics.cpp
        widgets/desktop/common/overlay_host.h
        widgets/desktop/common/overlay_host.cpp
        widgets/desktop/common/window_context.h
        widgets/desktop/common/window_context.cpp
        widgets/desktop/common/dialog_geometry.h
        widgets/desktop/common/dialog_geometry.cpp
        widgets/desktop/common/common_dialog.h
        widgets/desktop/common/common_dialog.cpp
        widgets/desktop/common/common_dialog_internal.h
        widgets/desktop/common/action_button_base.h
        widgets/desktop/common/action_button_base.cpp
        widgets/desktop/common/enter_presses_buttons.h
        widgets/desktop/common/enter_presses_buttons.cpp
        widgets/desktop/common/custom_action_button.h
        widgets/desktop/common/custom_action_button.cpp
        widgets/desktop/common/svg_icon.h
        widgets/desktop/common/svg_icon.cpp
        widgets/desktop/common/app_toast.h
        widgets/desktop/common/app_toast.cpp
        widgets/desktop/common/failure_words.h
        widgets/desktop/common/failure_words.cpp
        widgets/desktop/common/confirm_action_dialog.h
        widgets/desktop/common/confirm_action_dialog.cpp
        widgets/desktop/common/dialog_connectivity.h
        widgets/desktop/common/no_internet_desktop_dialog.h
        widgets/desktop/common/no_internet_desktop_dialog.cpp
        widgets/desktop/common/month_grid.h
        widgets/desktop/common/month_grid.cpp
        widgets/desktop/common/date_range_selection.h
        widgets/desktop/common/date_range_selection.cpp
        widgets/desktop/common/input_border.h
        widgets/desktop/common/input_border.cpp
        widgets/desktop/common/app_switch.h
        widgets/desktop/common/app_switch.cpp
        widgets/desktop/common/app_tab_bar.h
        widgets/desktop/common/app_tab_bar.cpp
        widgets/desktop/common/dropdown_multi_select.h
        widgets/desktop/common/dropdown_multi_select.cpp
        widgets/desktop/common/app_dropdown_list.h
        widgets/desktop/common/app_dropdown_list.cpp
        widgets/desktop/common/app_dropdown_card.h
        widgets/desktop/common/app_dropdown_card.cpp
        widgets/desktop/common/app_dropdown.h
        widgets/desktop/common/app_dropdown.cpp
        widgets/desktop/common/app_checkbox.h
        widgets/desktop/common/app_checkbox.cpp
        widgets/desktop/common/app_radio_button.h
        widgets/desktop/common/app_radio_button.cpp
        widgets/desktop/common/app_radio_group.h
        widgets/desktop/common/app_radio_group.cpp
        widgets/desktop/common/app_step_indicator.h
        widgets/desktop/common/app_step_indicator.cpp
        widgets/desktop/common/custom_input_field.h
        widgets/desktop/common/custom_input_field.cpp
        widgets/desktop/common/file_picker_dialog.h
        widgets/desktop/common/file_picker_dialog.cpp
        widgets/desktop/common/app_file_picker.h
        widgets/desktop/common/app_file_picker.cpp
        widgets/desktop/common/header_filter_panel.h
        widgets/desktop/common/header_filter_panel.cpp
        widgets/desktop/common/filter_corner_button.h
        widgets/desktop/common/filter_corner_button.cpp
        widgets/common/server_logo_avatar.h
        widgets/common/server_logo_avatar.cpp
        widgets/common/animation_beat.h
        widgets/common/animation_beat.cpp
        widgets/common/lottie_view.h
        widgets/common/lottie_view.cpp
        widgets/desktop/common/stepper_fields.h
        widgets/desktop/common/stepper_fields.cpp
        widgets/desktop/common/icons/widgets_icons.qrc
        widgets/desktop/common/common_dialog_frame_parts.cpp
        widgets/desktop/common/common_dialog_registry.cpp
        widgets/desktop/common/app_dropdown_field.cpp
        widgets/desktop/common/search_input_field.h
        widgets/desktop/common/search_input_field.cpp
        widgets/desktop/common/tool_tip_look.h
        widgets/desktop/common/tool_tip_look.cpp
        widgets/desktop/common/acting_form_watch.h
        widgets/desktop/common/acting_form_watch.cpp
        widgets/desktop/common/first_show.h
        widgets/desktop/common/first_show.cpp
        widgets/desktop/common/box_outline.h
        widgets/desktop/common/box_outline.cpp
        widgets/desktop/common/thin_scroll_bar.h
        widgets/desktop/common/thin_scroll_bar.cpp
        widgets/common/after_next_frame.h
        widgets/common/after_next_frame.cpp
        widgets/desktop/common/pressed_by_keys.h
        widgets/desktop/common/pressed_by_keys.cpp
        widgets/desktop/common/sideways_strip.h
        widgets/desktop/common/sideways_strip.cpp
    DEPENDS core_mobile_widgets core_themes core_base
)
# Qt's SVG renderer loads with the first SVG icon drawn, not at start: a module beside the
# executable (svg_module.h).
add_library(brakenvale_svg MODULE
    widgets/desktop/common/svg_module.h
    widgets/desktop/common/svg_module.cpp)
target_link_libraries(brakenvale_svg PRIVATE brakenvale_options Qt6::Svg)
set_target_properties(brakenvale_svg PROPERTIES
    OUTPUT_NAME brakenvale_svg
    LIBRARY_OUTPUT_DIRECTORY ${BRAKENVALE_MODULE_FOLDER})
set_target_properties(core_widgets PROPERTIES AUTORCC ON)
# Only the animation view sees the player's switch, so the shared precompiled header stays valid
# for every file. The player (librlottie) loads with the first animation read, not at start: a
# module beside the executable (lottie_module.h).
if(RLOTTIE_FOUND)
    set_source_files_properties(widgets/common/lottie_view.cpp
        PROPERTIES COMPILE_DEFINITIONS BRAKENVALE_HAVE_RLOTTIE=1)
    add_library(brakenvale_lottie MODULE
        widgets/common/lottie_module.h
        widgets/common/lottie_module.cpp)
    target_link_libraries(brakenvale_lottie PRIVATE brakenvale_options PkgConfig::RLOTTIE)
    set_target_properties(brakenvale_lottie PROPERTIES
        OUTPUT_NAME brakenvale_lottie
        LIBRARY_OUTPUT_DIRECTORY ${BRAKENVALE_MODULE_FOLDER})
endif()
