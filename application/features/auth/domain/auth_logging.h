#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcAuth)

namespace brakenvale {

// One line of the authentication area (callable from coroutines, where the logging macros are
// not). Never pass a password or a token.
void authLog(const QString& text);
void authWarn(const QString& text);

} // namespace brakenvale
