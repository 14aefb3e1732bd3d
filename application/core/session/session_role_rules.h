#pragma once

#include <QString>

namespace brakenvale {

// The role tests the session stores need, on the role text of the signed-in session: the
// server's spellings in any case, with "_", "-" or a blank between words.
class SessionRoleRules {
public:
    // "Super Admin", "Admin", "Master", "Client", "Broker", else the text title-cased by word.
    static QString displayTypeFromApiRole(const QString& role);
    static bool isAdminOrSuperAdminSessionRole(const QString& role);
    static bool isMasterSessionRole(const QString& role);
    // Trimmed, upper case, "-" and blanks turned into "_".
    static QString sessionNormalForm(const QString& role);
};

} // namespace brakenvale
