#pragma once

#include <QLoggingCategory>

// Native channels, plug-ins and the platform services of an engine.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
// Trade sound playback.
Q_DECLARE_LOGGING_CATEGORY(lcSound)

class QString;

namespace brakenvale {

// Plain-function logging, callable from coroutines (where the logging macros do not compile).
void logPlatformWarning(const QString& line);

} // namespace brakenvale
