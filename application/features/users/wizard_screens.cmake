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
        presentation/desktop/user_form_other_step_views.h
        presentation/desktop/user_form_other_step_views.cpp
        presentation/desktop/broker_form_dialog.h
        presentation/desktop/broker_form_dialog.cpp
    DEPENDS feature_users_form feature_users core_screens core_widgets core_themes core_base
)
