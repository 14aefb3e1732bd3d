#include "features/users/domain/create_user_permissions.h"

#include "core/utils/user_roles.h"

namespace brakenvale {

bool CreateUserPermissions::isSuperAdminSession(const CreateUserSession& session) {
    return session.signedIn && UserRoles::isSuperAdminSessionRole(session.role, session.isSuperadmin);
}

bool CreateUserPermissions::isAdminSession(const CreateUserSession& session) {
    if (!session.signedIn || isSuperAdminSession(session))
        return false;
    return UserRoles::isAdminOrSuperAdminSessionRole(session.role, session.isAdmin);
}

bool CreateUserPermissions::canAccessCreateUser(const CreateUserSession& session) {
    return session.signedIn &&
           UserRoles::mayCreateUsersSessionRole(session.role, session.isAdmin, session.isSuperadmin);
}

bool CreateUserPermissions::canUploadPosition(const CreateUserSession& session) {
    return isSuperAdminSession(session) || isAdminSession(session);
}

QStringList CreateUserPermissions::availableUserTypes(const CreateUserSession& session, bool mastersClientAllowed) {
    if (isSuperAdminSession(session))
        return {QStringLiteral("Admin"), QStringLiteral("Master"), QStringLiteral("Master's Client")};
    if (isAdminSession(session)) {
        if (mastersClientAllowed)
            return {QStringLiteral("Master"), QStringLiteral("Master's Client")};
        return {QStringLiteral("Master")};
    }
    return {QStringLiteral("Master"), QStringLiteral("Client"), QStringLiteral("Master's Client"),
            QStringLiteral("Broker")};
}

std::optional<QString> CreateUserPermissions::defaultSelectedUserType(const CreateUserSession& session) {
    if (isAdminSession(session))
        return QStringLiteral("Master");
    return std::nullopt;
}

} // namespace brakenvale
