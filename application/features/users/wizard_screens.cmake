# The user wizard's screens over its state holder: the step views, the create and edit dialogs
# in the kit's wizard frame, and the offline draft session.
brakenvale_add_library(feature_users_wizard_screens
    SOURCES
        presentation/desktop/user_form_step_views.h
        presentation/desktop/user_form_step_views.cpp
        presentation/create_user_wizard_pages.h
        presentation/create_user_wizard_pages.cpp
        presentation/create_user_wizard_advance.h
        presentation/create_user_wizard_advance.cpp
        presentation/create_user_start.h
        presentation/create_user_start.cpp
    DEPENDS feature_users_form feature_users feature_hierarchy core_screens core_widgets core_themes core_base
)
