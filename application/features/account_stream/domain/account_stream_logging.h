#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcAccountStream)

namespace brakenvale {

// Developer-log lines of the account stream (callable from coroutines).
void accountStreamLog(const QString& text);

} // namespace brakenvale
