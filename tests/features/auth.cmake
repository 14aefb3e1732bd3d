brakenvale_add_test(feature_auth_test
    SOURCES
        features/auth/auth_records_test.cpp
        features/auth/auth_bloc_test.cpp
        features/auth/auth_session_boundaries_test.cpp
        features/auth/mfa_totp_test.cpp
        features/auth/saved_accounts_test.cpp
        features/auth/server_directory_test.cpp
    DEPENDS feature_auth
)
