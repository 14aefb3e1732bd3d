#pragma once

#include "core/errors/result.h"
#include "features/user_activity/domain/user_positions.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace brakenvale {

// The envelope the wallet and settlement payment calls answer in: {"success", "message", "data"}.

// The server's message of a reply; empty when it names none or is not a JSON object.
QString activityReplyMessage(const QJsonValue& reply);

// The "data" object of a listing reply. A reply that is not a JSON object, or whose "success" is
// not exactly true, is a failure of `refused` with the server's message, else `fetchFailed`; a
// reply without a "data" object is a server failure reading `missingData`.
Result<QJsonObject> activityReplyData(const QJsonValue& reply, FailureKind refused, const QString& fetchFailed,
                                      const QString& missingData);

// A write reply: the server's message, else `successText`, when "success" is exactly true;
// otherwise a failure of `refused` with the server's message, else `failureText`.
Result<QString> activityWriteReply(const QJsonValue& reply, FailureKind refused, const QString& successText,
                                   const QString& failureText);

// The reply of a trade import (multipart, so a JSON body may come as its text): a failed status
// gives the server's "message" or "error" (else "Import failed (<status>)."); no body is a
// success without figures; a text that is no JSON object, or an object whose "success" is false,
// is refused; else the rows and counts of the reply. A refusal reads "Exception: <reason>".
Result<TradeImportResult> tradeImportFromReply(int status, const QJsonValue& body);

} // namespace brakenvale
