#pragma once

#include "core/errors/result.h"
#include "features/support_chat/domain/support_chat_records.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace brakenvale::support::support_chat_replies {

// The "/support" replies, read from a reply's status and body apart from the requests that fetch
// them. Every reader fails with the display text of its operation.

enum class Envelope {
    successTrue, // the lists, open, send, edit, delete and bulk: "success" must be true
    unlessFalse, // upload and the receipts: only "success" false fails
};

// The reply's body when its status and envelope pass. Status 403 or error code 1007 (at any
// status) fails with `refusal`; a status outside 2xx with the server's message, else `fallback`
// (400 as a validation failure); a body that is no object with a format failure naming its type.
Result<QJsonObject> checkReply(int status, const QJsonValue& body, const QString& fallback, const QString& refusal,
                               Envelope envelope);

// The text of a reply the server refuses for this user, for the operations without their own.
QString refusedMessage();

// The support contacts and the administrators' inbox: the records of "data" "records" (or of
// "data" as a list) that are objects.
Result<QList<SupportConversationEntity>> readContacts(int status, const QJsonValue& body);
Result<QList<SupportConversationEntity>> readConversations(int status, const QJsonValue& body);
// The opened conversation; one without its id fails.
Result<SupportConversationEntity> readOpenedConversation(int status, const QJsonValue& body, bool adminDesk,
                                                         qint64 peerProfileId);
// A conversation's messages, oldest first (the server lists the newest first).
Result<QList<SupportMessageEntity>> readMessages(int status, const QJsonValue& body, qint64 ownProfileId);
// The message a send or an edit gives back in "data"; a "data" that is no object fails (no
// message to show in its place).
Result<SupportMessageEntity> readSentMessage(int status, const QJsonValue& body, qint64 ownProfileId,
                                             const QString& fallback, const QString& refusal);
// The deleted message: its "data", else the requested id marked deleted.
Result<SupportMessageEntity> readDeletedMessage(int status, const QJsonValue& body, const QString& messageId,
                                                qint64 ownProfileId);
// The upload's result; one without its upload id fails.
Result<SupportUploadResult> readUpload(int status, const QJsonValue& body);
Result<SupportBulkSendResult> readBulkSend(int status, const QJsonValue& body);
// A read or delivered receipt: only its status and envelope.
Result<Unit> readReceipt(int status, const QJsonValue& body, const QString& fallback);

} // namespace brakenvale::support::support_chat_replies
