/*
 * Holds the "users" logging category and prints lines unquoted through it.
 */
#include "features/users/data/users_logging.h"

Q_LOGGING_CATEGORY(lcUsers, "users")

namespace brakenvale {

void usersLog(const QString& text) {
    qCDebug(lcUsers).noquote() << text;
}

} // namespace brakenvale
