#pragma once

#include "core/errors/result.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace brakenvale {

// A login history reply's object when it is a success: a 2xx status, a JSON object and no
// "success" that is false; else "Exception: " and the failure of `failedTo` ("fetch login
// history", ...), or the server's message.
Result<QJsonObject> historyReplyRoot(int status, const QJsonValue& body, const QString& failedTo);

} // namespace brakenvale
