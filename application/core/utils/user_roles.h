#pragma once

#include <QString>

#include <optional>

namespace brakenvale {

// What a session role text names, read with separators (blanks, "_", "-") and case ignored.
enum class UserRoleKind { none, client, master, admin, superAdmin, broker, other };

// Converts between the server's role spellings, the role words shown on screen and the user
// kinds of the create and edit forms, and answers the session role questions, so that every
// screen agrees. A null role text stands for none. A role flag of the signed-in user's data
// that is true decides its test at once.
class UserRoles {
public:
    // "Super Admin", "Admin", "Master", "Client", "Broker", or the text title-cased word by
    // word; empty for none or blank.
    static QString displayTypeFromApiRole(const QString& role);

    // The kind of a role text: none when blank; any text naming a client ("Master's Client") a
    // client; "MASTER"; "ADMIN", "ADMINISTRATOR" or "ROLE_ADMIN" an administrator; any text with
    // both "SUPER" and "ADMIN", or "SADMIN", a super administrator; "BROKER"; anything else other.
    static UserRoleKind kindOf(const QString& role);
    static bool isAdminOrSuperAdminKind(UserRoleKind kind) {
        return kind == UserRoleKind::admin || kind == UserRoleKind::superAdmin;
    }
    // The back office: masters, brokers, administrators and super administrators (the roles whose
    // top bar has a User section and whose Report menu is more than a client's).
    static bool isBackOfficeKind(UserRoleKind kind) {
        return kind == UserRoleKind::master || kind == UserRoleKind::broker || isAdminOrSuperAdminKind(kind);
    }

    static bool isSuperAdminSessionRole(const QString& role, bool isSuperadmin = false);
    static bool isAdminOrSuperAdminSessionRole(const QString& role, bool isAdmin = false, bool isSuperadmin = false);
    static bool isMasterSessionRole(const QString& role, bool isMaster = false);
    static bool isClientSessionRole(const QString& role, bool isClient = false);
    // May create users: a super administrator, an administrator or a master; never a client or
    // a broker.
    static bool mayCreateUsersSessionRole(const QString& role, bool isAdmin = false, bool isSuperadmin = false);
    // May place binary trades.
    static bool allowsBinaryPlaceTradeSession(const QString& role);
    // May open binary trading.
    static bool allowsBinaryTradingSession(const QString& role, bool isAdmin = false, bool isClient = false,
                                           bool isSuperadmin = false);

    // "Admin", "Master", "Client" or "Master's Client" for a display role; none when it names
    // none of them.
    static std::optional<QString> formUserTypeForEdit(const QString& displayRole);
    // The role the server expects for a form user kind or display role.
    static QString apiRoleFor(const QString& userKind);
};

} // namespace brakenvale
