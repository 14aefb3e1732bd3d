#include "features/auth/domain/auth_logging.h"

Q_LOGGING_CATEGORY(lcAuth, "auth")

namespace brakenvale {

void authLog(const QString& text) { qCInfo(lcAuth).noquote() << text; }
void authWarn(const QString& text) { qCWarning(lcAuth).noquote() << text; }

} // namespace brakenvale
