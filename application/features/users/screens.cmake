# The users screens over the user hierarchy: the state holders, the tree and directory models
# with their painted rows, the Search User dialog and the In-Active User page.
brakenvale_add_library(feature_users_screens
    SOURCES
        presentation/search_user_bloc.h
        presentation/search_user_bloc.cpp
        presentation/inactive_user_list_bloc.h
        presentation/inactive_user_list_bloc.cpp
        presentation/user_list_bloc.h
        presentation/user_list_bloc.cpp
        presentation/user_hierarchy_role_counts.h
        presentation/user_hierarchy_role_counts.cpp
        presentation/user_tree_rows.h
        presentation/user_tree_rows.cpp
        domain/user_dialog_openers.h
        domain/user_dialog_openers.cpp
        presentation/desktop/user_busy_spinner.h
        presentation/desktop/user_busy_spinner.cpp
        presentation/desktop/user_tree_view.h
        presentation/desktop/user_tree_view.cpp
        presentation/desktop/create_user_dialog_header.h
        presentation/desktop/create_user_dialog_header.cpp
        presentation/desktop/user_search_directory.h
        presentation/desktop/user_search_directory.cpp
        presentation/desktop/user_search_dialog.h
        presentation/desktop/user_search_dialog.cpp
        presentation/desktop/inactive_user_list_page.h
        presentation/desktop/inactive_user_list_page.cpp
        presentation/desktop/user_hierarchy_role_counts_footer.h
        presentation/desktop/user_hierarchy_role_counts_footer.cpp
    DEPENDS feature_users feature_hierarchy feature_account_stream core_mobile_widgets core_pickers core_screens core_table core_widgets core_themes core_base
)

# The users screens module: the search holder's registry entry, the Search User dialog and the
# In-Active User page.
brakenvale_add_feature_module(feature_users_screens
    SOURCES
        user_screens_module.h
        user_screens_module.cpp
    DEPENDS feature_users_screens feature_users feature_hierarchy config core_shell
)
