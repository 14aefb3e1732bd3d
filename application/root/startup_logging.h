#pragma once

#include <QLoggingCategory>
#include <QString>

// Logging of the application's start-up: entry point, storage start-up, registry set-up,
// window configuration and the platform services.
Q_DECLARE_LOGGING_CATEGORY(lcStartup)

namespace brakenvale {

// Plain-function logging, callable from coroutines (where the logging macros do not compile).
void logStartup(const QString& line);
void logStartupWarning(const QString& line);

} // namespace brakenvale
