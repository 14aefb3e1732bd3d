#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// The signed-in session as user creation sees it: signed in (or due to change the password)
// with user data, the role text and the role flags of the session user.
struct CreateUserSession {
    bool signedIn = false;
    QString role{};
    bool isAdmin = false;
    bool isSuperadmin = false;
};

// Who may create users and which kinds. The role tests are the shared session ones, so
// "SUPER_ADMIN" and "Super Admin" are the same session.
class CreateUserPermissions {
public:
    static bool isSuperAdminSession(const CreateUserSession& session);
    // An administrator that is not a super administrator.
    static bool isAdminSession(const CreateUserSession& session);
    // A super administrator, an administrator or a master; never a client or a broker.
    static bool canAccessCreateUser(const CreateUserSession& session);
    static bool canUploadPosition(const CreateUserSession& session);
    // The kinds the picker offers, in tile order; `mastersClientAllowed`: the trigger settings
    // let the session's role create a Master's Client.
    static QStringList availableUserTypes(const CreateUserSession& session, bool mastersClientAllowed);
    // "Master" for an administrator, else none.
    static std::optional<QString> defaultSelectedUserType(const CreateUserSession& session);
};

} // namespace brakenvale
