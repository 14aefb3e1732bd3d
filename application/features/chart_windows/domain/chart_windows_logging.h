#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcChartWindows)

namespace brakenvale {

// One line of the chart windows (callable from coroutines). Never pass launch arguments or a
// token: what may hold one goes through `withoutSecrets` first.
void chartWindowLog(const QString& text);
void chartWindowWarn(const QString& text);

// The text with every occurrence of the given secrets (blank ones ignored) replaced by "***".
QString withoutSecrets(QString text, const QStringList& secrets);

} // namespace brakenvale
