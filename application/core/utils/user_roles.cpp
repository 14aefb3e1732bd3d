/*
 * Translates role texts between the server's spelling, the screen's words and the form's user
 * kinds, and answers what a role may do. `kindOf` drops separators before comparing, while the
 * session tests turn them into underscores and also try the display word, so a change to
 * `displayTypeFromApiRole` can change who passes those tests. The permission methods are built
 * from the session tests. Nothing is stored; each answer depends on the arguments alone.
 */
#include "core/utils/user_roles.h"

#include <QRegularExpression>
#include <QStringList>

namespace brakenvale {

namespace {

// Trimmed, upper case, "-" and blanks as "_".
QString sessionNormalForm(const QString& role) {
    QString text = role.trimmed().toUpper();
    text.replace(u'-', u'_');
    text.replace(u' ', u'_');
    return text;
}

bool isBlank(const QString& role) { return role.trimmed().isEmpty(); }

} // namespace

// The order of the tests matters: "Master's Client" becomes "MASTER'SCLIENT" and is settled as a
// client first. Master, admin and broker need the entire text to be equal, so a longer text that
// merely contains one of these words does not gain that kind.
UserRoleKind UserRoles::kindOf(const QString& role) {
    if (isBlank(role))
        return UserRoleKind::none;
    QString text;
    text.reserve(role.size());
    for (const QChar c : role.trimmed().toUpper()) {
        if (!c.isSpace() && c != u'_' && c != u'-')
            text.append(c);
    }
    if (text.contains(QLatin1String("CLIENT")))
        return UserRoleKind::client;
    if (text == QLatin1String("MASTER"))
        return UserRoleKind::master;
    if (text == QLatin1String("ADMIN") || text == QLatin1String("ADMINISTRATOR") || text == QLatin1String("ROLEADMIN"))
        return UserRoleKind::admin;
    // The two words are searched for separately, so "SUPER_ADMINISTRATOR" counts too, while
    // "ADMINISTRATOR" alone was already settled above.
    if ((text.contains(QLatin1String("SUPER")) && text.contains(QLatin1String("ADMIN"))) ||
        text == QLatin1String("SADMIN"))
        return UserRoleKind::superAdmin;
    if (text == QLatin1String("BROKER"))
        return UserRoleKind::broker;
    return UserRoleKind::other;
}

// Known roles are compared in upper case with "-" as "_", so "super-admin" gives "Super Admin".
// Blanks are not converted: "super admin" passes the comparisons by and gets the same words from
// the title-casing below.
QString UserRoles::displayTypeFromApiRole(const QString& role) {
    if (isBlank(role))
        return {};
    QString normal = role.trimmed().toUpper();
    normal.replace(u'-', u'_');
    if (normal == QLatin1String("SUPER_ADMIN") || normal == QLatin1String("SUPERADMIN"))
        return QStringLiteral("Super Admin");
    if (normal == QLatin1String("ADMIN"))
        return QStringLiteral("Admin");
    if (normal == QLatin1String("MASTER"))
        return QStringLiteral("Master");
    if (normal == QLatin1String("CLIENT"))
        return QStringLiteral("Client");
    if (normal == QLatin1String("BROKER"))
        return QStringLiteral("Broker");

    static const QRegularExpression whiteSpace(QStringLiteral(R"(\s+)"));
    QString words = role.trimmed();
    // Only underscores become blanks here: "branch_manager" gives "Branch Manager", but
    // "branch-manager" stays one word, "Branch-manager". Splitting and joining also reduces a run
    // of blanks to one.
    words.replace(u'_', u' ');
    QStringList titled;
    for (const QString& word : words.split(whiteSpace, Qt::SkipEmptyParts))
        titled.append(word.left(1).toUpper() + word.mid(1).toLower());
    return titled.join(u' ');
}

bool UserRoles::isSuperAdminSessionRole(const QString& role, bool isSuperadmin) {
    if (isSuperadmin)
        return true;
    if (isBlank(role))
        return false;
    const QString normal = sessionNormalForm(role);
    // The display word catches spellings the normal form misses: "super  admin" with two blanks
    // becomes "SUPER__ADMIN", which equals none of the three, yet its display word is "Super
    // Admin".
    return normal == QLatin1String("SUPER_ADMIN") || normal == QLatin1String("SUPERADMIN") ||
           normal == QLatin1String("SADMIN") || displayTypeFromApiRole(role) == QLatin1String("Super Admin");
}

// Either flag is enough, even when the role text is blank or names another role; the text is read
// only when both are false.
bool UserRoles::isAdminOrSuperAdminSessionRole(const QString& role, bool isAdmin, bool isSuperadmin) {
    if (isAdmin || isSuperadmin)
        return true;
    if (isBlank(role))
        return false;
    const QString normal = sessionNormalForm(role);
    if (normal == QLatin1String("ADMIN") || normal == QLatin1String("SUPER_ADMIN") ||
        normal == QLatin1String("SUPERADMIN") || normal == QLatin1String("SADMIN"))
        return true;
    const QString display = displayTypeFromApiRole(role);
    return display == QLatin1String("Admin") || display == QLatin1String("Super Admin");
}

// Needs the word alone: "Master's Client" becomes "MASTER'S_CLIENT" and displays as "Master's
// Client", so it is no master.
bool UserRoles::isMasterSessionRole(const QString& role, bool isMaster) {
    if (isMaster)
        return true;
    if (isBlank(role))
        return false;
    return sessionNormalForm(role) == QLatin1String("MASTER") || displayTypeFromApiRole(role) == QLatin1String("Master");
}

// No master flag is taken here, so a master is recognised by the role text alone.
bool UserRoles::mayCreateUsersSessionRole(const QString& role, bool isAdmin, bool isSuperadmin) {
    return isAdminOrSuperAdminSessionRole(role, isAdmin, isSuperadmin) || isMasterSessionRole(role);
}

// The widest of the session tests: any text containing "client" in any case passes, such as
// "DEMO_CLIENT" or "Master's Client".
bool UserRoles::isClientSessionRole(const QString& role, bool isClient) {
    if (isClient)
        return true;
    if (isBlank(role))
        return false;
    const QString display = displayTypeFromApiRole(role);
    if (display == QLatin1String("Client") || display == QLatin1String("Master's Client"))
        return true;
    QString lower = role.trimmed().toLower();
    lower.replace(u'_', u' ');
    lower.replace(u'-', u' ');
    return lower.contains(QLatin1String("client"));
}

// Passes no flag, so the role text alone decides and a master or administrator is refused.
bool UserRoles::allowsBinaryPlaceTradeSession(const QString& role) { return isClientSessionRole(role); }

// Wider than the placing test: masters and administrators pass as well. A "BROKER" text passes
// only if one of the flags is true.
bool UserRoles::allowsBinaryTradingSession(const QString& role, bool isAdmin, bool isClient, bool isSuperadmin) {
    return isClientSessionRole(role, isClient) || isMasterSessionRole(role) ||
           isAdminOrSuperAdminSessionRole(role, isAdmin, isSuperadmin);
}

// The form's own words are compared first, then looser spellings in lower case. A super
// administrator becomes "Admin", so passing the result on to `apiRoleFor` gives "ADMIN" and not
// "SUPER_ADMIN". "Broker" gives none.
std::optional<QString> UserRoles::formUserTypeForEdit(const QString& displayRole) {
    const QString text = displayRole.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (text == QLatin1String("Super Admin") || text == QLatin1String("Admin"))
        return QStringLiteral("Admin");
    if (text == QLatin1String("Master") || text == QLatin1String("Client") || text == QLatin1String("Master's Client"))
        return text;
    const QString lower = text.toLower();
    if ((lower.contains(QLatin1String("super")) && lower.contains(QLatin1String("admin"))) ||
        lower == QLatin1String("admin"))
        return QStringLiteral("Admin");
    // Must come before the single words, or "master client" would be taken as "Master" by the next
    // test.
    if (lower.contains(QLatin1String("master")) && lower.contains(QLatin1String("client")))
        return QStringLiteral("Master's Client");
    if (lower.contains(QLatin1String("master")))
        return QStringLiteral("Master");
    if (lower.contains(QLatin1String("client")))
        return QStringLiteral("Client");
    return std::nullopt;
}

// Compares the words exactly as written, case included. "Client" and "Master's Client" both become
// "CLIENT", so the difference cannot be read back from the result. Any other text is upper-cased
// without trimming, its blanks kept.
QString UserRoles::apiRoleFor(const QString& userKind) {
    if (userKind == QLatin1String("Admin"))
        return QStringLiteral("ADMIN");
    if (userKind == QLatin1String("Master"))
        return QStringLiteral("MASTER");
    if (userKind == QLatin1String("Client") || userKind == QLatin1String("Master's Client"))
        return QStringLiteral("CLIENT");
    if (userKind == QLatin1String("Super Admin"))
        return QStringLiteral("SUPER_ADMIN");
    if (userKind == QLatin1String("Broker"))
        return QStringLiteral("BROKER");
    return userKind.toUpper();
}

} // namespace brakenvale
