/*
 * Sends the chart windows' messages to one logging category and masks secrets in a text; masking
 * is the caller's step, as neither log function does it.
 */
#include "features/chart_windows/domain/chart_windows_logging.h"

#include <QStringList>

Q_LOGGING_CATEGORY(lcChartWindows, "chart_windows")

namespace brakenvale {

void chartWindowLog(const QString& text) {
    qCInfo(lcChartWindows).noquote() << text;
}
void chartWindowWarn(const QString& text) {
    qCWarning(lcChartWindows).noquote() << text;
}

QString withoutSecrets(QString text, const QStringList& secrets) {
    for (const QString& secret : secrets) {
        const QString trimmed = secret.trimmed();
        // An empty search text would match between all characters.
        if (!trimmed.isEmpty())
            text.replace(trimmed, QStringLiteral("***"));
    }
    return text;
}

} // namespace brakenvale
