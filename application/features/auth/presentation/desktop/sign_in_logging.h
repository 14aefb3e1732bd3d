#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcSignInScreens)

namespace brakenvale {

// One line of the sign-in screens (callable from coroutines). Never pass a password or a code.
void signInLog(const QString& text);

} // namespace brakenvale
