/*
 * Defines the logging categories and the shared message pattern, under which lcEnv lines start
 * with "[env]".
 */
#include "core/utils/logging.h"

Q_LOGGING_CATEGORY(lcAssert, "assert")
Q_LOGGING_CATEGORY(lcRegistry, "registry")
Q_LOGGING_CATEGORY(lcState, "state")
Q_LOGGING_CATEGORY(lcEnv, "env")

namespace brakenvale {

void installLogFormat() { qSetMessagePattern(QStringLiteral("[%{category}] %{message}")); }

} // namespace brakenvale
