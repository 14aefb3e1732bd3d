#pragma once

#include <QString>

namespace brakenvale {

// The events of AuthBloc, compared by value.
struct AppInit {
    bool operator==(const AppInit&) const = default;
};
struct CheckAuthStatus {
    bool operator==(const CheckAuthStatus&) const = default;
};
struct AuthLogin {
    QString userName{};
    QString password{};
    QString serverId{};
    bool isSwitchAccount = false;
    bool operator==(const AuthLogin&) const = default;
};
struct AuthLoginMfa {
    QString code{};
    bool operator==(const AuthLoginMfa&) const = default;
};
struct AuthCancelMfaLogin {
    bool operator==(const AuthCancelMfaLogin&) const = default;
};
struct AuthDemoLogin {
    bool operator==(const AuthDemoLogin&) const = default;
};
struct AuthLogout {
    // Why the session ends when the server ended it, told on the sign-in page (empty: a sign-out
    // the person asked for).
    QString reason{};
    bool operator==(const AuthLogout&) const = default;
};
struct SearchServer {
    QString query{};
    bool withAuthToken = false;
    bool operator==(const SearchServer&) const = default;
};
struct FetchManageAccount {
    bool operator==(const FetchManageAccount&) const = default;
};
struct LogoutManageAccount {
    QString accountId{};
    bool operator==(const LogoutManageAccount&) const = default;
};
struct AddManageAccount {
    bool operator==(const AddManageAccount&) const = default;
};
struct DeleteManageAccount {
    bool operator==(const DeleteManageAccount&) const = default;
};

} // namespace brakenvale
