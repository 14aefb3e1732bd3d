# The user wizard's screens over its state holder: the step views, the create and edit dialogs
# in the kit's wizard frame, and the offline draft session.
brakenvale_add_library(feature_users_wizard_screens
    SOURCES
        presentation/desktop/user_form_step_views.h
        presentation/desktop/user_form_step_views.cpp
        presentation/desktop/user_form_step_rules.h
        presentation/desktop/user_form_step_rules.cpp
        presentation/desktop/user_form_step_widgets.h
        presentation/desktop/user_form_step_widgets.cpp
        presentation/desktop/personal_details_step_view.h
        presentation/desktop/personal_details_step_view.cpp
        presentation/desktop/personal_details_step_render.cpp
        presentation/desktop/personal_details_step_keys.h
        presentation/desktop/user_form_other_step_views.h
        presentation/desktop/user_form_other_step_views.cpp
        presentation/desktop/user_form_exchange_step_views.h
        presentation/desktop/user_form_exchange_step_views.cpp
        presentation/desktop/user_form_spread_step_view.h
        presentation/desktop/user_form_spread_step_view.cpp
        presentation/desktop/user_form_brokerage_step_view.h
        presentation/desktop/user_form_brokerage_step_view.cpp
        presentation/desktop/user_form_brokerage_step_bulk.cpp
        presentation/desktop/user_form_step_texts.h
        presentation/desktop/user_form_step_table.h
        presentation/desktop/user_form_step_table.cpp
        presentation/desktop/user_form_equity_step_view.h
        presentation/desktop/user_form_equity_step_view.cpp
        presentation/desktop/user_form_client_broker_step_view.h
        presentation/desktop/user_form_client_broker_step_view.cpp
        presentation/desktop/profile_summary_rows.h
        presentation/desktop/profile_summary_rows.cpp
        presentation/desktop/profile_summary_view.h
        presentation/desktop/profile_summary_view.cpp
        presentation/desktop/broker_form_dialog.h
        presentation/desktop/broker_form_dialog.cpp
        presentation/create_user_wizard_pages.h
        presentation/create_user_wizard_pages.cpp
        presentation/create_user_wizard_advance.h
        presentation/create_user_wizard_advance.cpp
        presentation/create_user_start.h
        presentation/create_user_start.cpp
        presentation/desktop/user_form_wizard.h
        presentation/desktop/user_form_wizard.cpp
        presentation/desktop/user_create_success_dialog.h
        presentation/desktop/user_create_success_dialog.cpp
        presentation/desktop/user_form_dialogs.h
        presentation/desktop/user_form_dialogs.cpp
        presentation/desktop/create_user_page.h
        presentation/desktop/create_user_page.cpp
        presentation/desktop/create_user_draft_session.h
        presentation/desktop/create_user_draft_session.cpp
        presentation/desktop/create_user_draft_host.h
        presentation/desktop/create_user_draft_host.cpp
        presentation/update_access_bloc.h
        presentation/update_access_bloc.cpp
        presentation/desktop/update_access_dialog.h
        presentation/desktop/update_access_dialog.cpp
    DEPENDS feature_users_form feature_users core_screens core_widgets core_themes core_base feature_users_screens feature_hierarchy
)

# The user wizard module: the "/create-user" page, the kind picker and the edit opener.
brakenvale_add_feature_module(feature_users_wizard_screens
    SOURCES
        user_wizard_module.h
        user_wizard_module.cpp
    DEPENDS feature_users_wizard_screens feature_users_screens feature_users_form feature_users feature_hierarchy feature_auth config core_shell
)
