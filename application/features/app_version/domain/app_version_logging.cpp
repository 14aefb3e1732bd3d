#include "features/app_version/domain/app_version_logging.h"

Q_LOGGING_CATEGORY(lcAppVersion, "app_version")

namespace brakenvale {

void appVersionLog(const QString& text) { qCDebug(lcAppVersion).noquote() << text; }

} // namespace brakenvale
