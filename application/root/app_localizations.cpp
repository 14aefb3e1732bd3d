/*
 * Language alone decides the lookup; the one English table is a function static, so returned
 * references stay valid until the program exits.
 */
#include "root/app_localizations.h"

namespace brakenvale {

bool AppLocalizations::isSupported(const QLocale& locale) { return locale.language() == QLocale::English; }

const AppLocalizations& lookupAppLocalizations(const QLocale& locale) {
    static const AppLocalizationsEn english;
    if (AppLocalizations::isSupported(locale))
        return english;
    throw UnsupportedLocaleError("Unsupported locale: " + locale.name().toStdString());
}

} // namespace brakenvale
