#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcAppVersion)

namespace brakenvale {

// Developer-log lines of the version and update checks (callable from coroutines).
void appVersionLog(const QString& text);

} // namespace brakenvale
