brakenvale_add_test(feature_users_screens_test
    SOURCES
        features/users/user_screens_fixtures.h
        features/users/search_user_bloc_test.cpp
        features/users/user_tree_rows_test.cpp
        features/users/user_search_dialog_test.cpp
    DEPENDS feature_users_screens core_storage
)
