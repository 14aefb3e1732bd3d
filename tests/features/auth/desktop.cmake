set(feature_auth_desktop_test_auth_sources)
if(TARGET feature_auth)
    set(feature_auth_desktop_test_auth_sources features/auth/desktop/mfa_totp_dialog_test.cpp
        features/auth/desktop/change_password_remote_test.cpp)
endif()

brakenvale_add_test(feature_auth_desktop_test
    SOURCES
        features/auth/desktop/fake_sign_in_actions.h
        features/auth/desktop/sign_in_page_test.cpp
        features/auth/desktop/sign_in_controls_test.cpp
        features/auth/desktop/sign_in_gallery_test.cpp
        features/auth/desktop/change_password_test.cpp
        features/auth/desktop/register_mobile_page_test.cpp
        features/auth/desktop/change_password_dialog_test.cpp
        features/auth/desktop/compact_controls_test.cpp
        features/auth/desktop/login_mobile_test.cpp
        ${feature_auth_desktop_test_auth_sources}
    DEPENDS feature_auth_desktop
)
