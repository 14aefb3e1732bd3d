#pragma once

#include <QLoggingCategory>

// One logging category per area. Lines are written as "[" channel "] " text by the
// process-wide message pattern that installLogFormat() sets. Never log a secret.
Q_DECLARE_LOGGING_CATEGORY(lcAssert)
Q_DECLARE_LOGGING_CATEGORY(lcRegistry)
Q_DECLARE_LOGGING_CATEGORY(lcState)
Q_DECLARE_LOGGING_CATEGORY(lcEnv)

namespace brakenvale {

// Sets the "[channel] text" line format for the whole process.
void installLogFormat();

} // namespace brakenvale
