brakenvale_add_test(feature_auth_test
    SOURCES
        features/auth/auth_records_test.cpp
        features/auth/session_stores_for_test.h
        features/auth/auth_bloc_test.cpp
        features/auth/auth_session_boundaries_test.cpp
        features/auth/mfa_totp_test.cpp
        features/auth/saved_accounts_test.cpp
        features/auth/server_directory_test.cpp
    DEPENDS feature_auth
)


brakenvale_add_test(feature_auth_desktop_test
    SOURCES
        features/auth/presentation/desktop/fake_sign_in_actions.h
        features/auth/presentation/desktop/sign_in_page_test.cpp
        features/auth/presentation/desktop/sign_in_controls_test.cpp
        features/auth/presentation/desktop/sign_in_gallery_test.cpp
        features/auth/presentation/desktop/change_password_test.cpp
        features/auth/presentation/desktop/register_mobile_page_test.cpp
        features/auth/presentation/desktop/change_password_dialog_test.cpp
        features/auth/presentation/desktop/compact_controls_test.cpp
        features/auth/presentation/desktop/login_mobile_test.cpp
        features/auth/presentation/desktop/mfa_totp_dialog_test.cpp
        features/auth/presentation/desktop/change_password_remote_test.cpp
    DEPENDS feature_auth_desktop
)
