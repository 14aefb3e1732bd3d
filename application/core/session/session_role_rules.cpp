/*
 * Turns free-form role text into a comparable upper-case form or a display name, and answers the
 * administrator and master tests from the two together. Each test tries the normal form first and
 * the display name second, so a spelling that one of them misses can still pass through the other.
 * A blank role fails both tests.
 */
#include "core/session/session_role_rules.h"

#include <QRegularExpression>
#include <QStringList>

namespace brakenvale {

QString SessionRoleRules::sessionNormalForm(const QString& role) {
    QString out = role.trimmed().toUpper();
    out.replace(QLatin1Char('-'), QLatin1Char('_')).replace(QLatin1Char(' '), QLatin1Char('_'));
    return out;
}

QString SessionRoleRules::displayTypeFromApiRole(const QString& role) {
    if (role.trimmed().isEmpty())
        return QString();
    // Blanks are not turned into underscores here, so "super admin" matches no name below and
    // reaches the title-casing, which yields the same "Super Admin".
    const QString normal = role.trimmed().toUpper().replace(QLatin1Char('-'), QLatin1Char('_'));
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
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // A hyphen does not split words: "sub_broker" gives "Sub Broker", but "sub-broker" gives
    // "Sub-broker".
    QStringList words = role.trimmed().replace(QLatin1Char('_'), QLatin1Char(' ')).split(blanks, Qt::SkipEmptyParts);
    for (QString& word : words)
        word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

bool SessionRoleRules::isAdminOrSuperAdminSessionRole(const QString& role) {
    if (role.trimmed().isEmpty())
        return false;
    const QString normal = sessionNormalForm(role);
    if (normal == QLatin1String("ADMIN") || normal == QLatin1String("SUPER_ADMIN") ||
        normal == QLatin1String("SUPERADMIN") || normal == QLatin1String("SADMIN"))
        return true;
    // Catches what the exact list misses: "_admin" keeps its underscore in the normal form but
    // displays as "Admin".
    const QString display = displayTypeFromApiRole(role);
    return display == QLatin1String("Admin") || display == QLatin1String("Super Admin");
}

bool SessionRoleRules::isMasterSessionRole(const QString& role) {
    if (role.trimmed().isEmpty())
        return false;
    return sessionNormalForm(role) == QLatin1String("MASTER") || displayTypeFromApiRole(role) == QLatin1String("Master");
}

} // namespace brakenvale
