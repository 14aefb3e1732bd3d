#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcUsers)

namespace brakenvale {

// One debug line of the user data and its caches (callable from coroutines, where the logging
// macros do not compile).
void usersLog(const QString& text);

} // namespace brakenvale
