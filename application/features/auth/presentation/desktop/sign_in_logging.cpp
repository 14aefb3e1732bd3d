/*
 * Writes each line at info level to the "auth.screens" category, without added quotes.
 */
#include "features/auth/presentation/desktop/sign_in_logging.h"

Q_LOGGING_CATEGORY(lcSignInScreens, "auth.screens")

namespace brakenvale {

void signInLog(const QString& text) { qCInfo(lcSignInScreens).noquote() << text; }

} // namespace brakenvale
