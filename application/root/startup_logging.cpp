/*
 * Defines the start-up log category and writes unquoted lines to it at debug or warning level.
 */
#include "root/startup_logging.h"

Q_LOGGING_CATEGORY(lcStartup, "startup")

namespace brakenvale {

void logStartup(const QString& line) { qCDebug(lcStartup).noquote() << line; }
void logStartupWarning(const QString& line) { qCWarning(lcStartup).noquote() << line; }

} // namespace brakenvale
