/*
 * Defines the two logging categories and a plain function that writes unquoted warnings to the
 * platform one.
 */
#include "core/platform/platform_logging.h"

#include <QString>

Q_LOGGING_CATEGORY(lcPlatform, "platform")
Q_LOGGING_CATEGORY(lcSound, "sound")

namespace brakenvale {

void logPlatformWarning(const QString& line) {
    qCWarning(lcPlatform).noquote() << line;
}

} // namespace brakenvale
