/*
 * Turns the status and JSON body of a support chat reply into a typed value or a failure with
 * display text. Each reader goes through checkReply first, which tests for refusal, status, body
 * type and envelope in that order, and reads the body only when all four pass. The readers keep no
 * state; they differ in the envelope they ask for, their texts and the record they build.
 */
#include "features/support_chat/data/support_chat_replies.h"

#include "core/utils/api_json_helpers.h"

#include <QJsonArray>

namespace brakenvale::support::support_chat_replies {

namespace {

constexpr qint64 kRefusedCode = 1007;

// The records of a list reply: "data" "records" when "data" is a map, else "data" as a list.
QJsonArray listRecords(const QJsonObject& body) {
    // Qt's toObject and toArray give empty values for other types, so a missing or malformed list
    // reads as an empty one, not as a failure.
    const QJsonValue data = ApiJsonHelpers::dataOf(body);
    if (data.isObject())
        return data.toObject().value(QLatin1String("records")).toArray();
    return data.toArray();
}

// The conversations of a list reply, each record read by `read`; `failed` is the text of a reply
// that fails without its own.
template <class Read>
Result<QList<SupportConversationEntity>> conversationsOf(int status, const QJsonValue& body, const QString& failed,
                                                         Read read) {
    const Result<QJsonObject> checked = checkReply(status, body, failed, refusedMessage(), Envelope::successTrue);
    if (checked.isFailure())
        return checked.failure();
    QList<SupportConversationEntity> rows;
    // An element that is no object is skipped without failing the list: an object, a null and an
    // object give two rows.
    for (const QJsonValue& element : listRecords(checked.value()))
        if (element.isObject())
            rows.append(read(element.toObject()));
    return rows;
}

// The delete reply's record: its "data", else the requested id marked deleted.
QJsonObject deletedRecord(const QJsonObject& body, const QString& messageId) {
    const QJsonValue data = ApiJsonHelpers::dataOf(body);
    QJsonObject record;
    if (data.isObject()) {
        record = data.toObject();
    } else {
        // A reply without a message still has to yield one, so the smallest record is made from
        // the requested id, with an empty body.
        record.insert(QStringLiteral("id"), messageId);
        record.insert(QStringLiteral("is_deleted"), true);
        record.insert(QStringLiteral("body"), QString());
    }
    // Either spelling of the flag counts as present and is left as the server sent it. The mark is
    // added only when both are absent.
    if (!record.contains(QLatin1String("is_deleted")) && !record.contains(QLatin1String("isDeleted")))
        record.insert(QStringLiteral("is_deleted"), true);
    return record;
}

} // namespace

QString refusedMessage() {
    return QStringLiteral("You can't message this user.");
}

Result<QJsonObject> checkReply(int status, const QJsonValue& body, const QString& fallback, const QString& refusal,
                               Envelope envelope) {
    // A body that is no object becomes an empty map, so the error code can be looked up before the
    // body's type is judged.
    const QJsonObject map = body.isObject() ? body.toObject() : QJsonObject();
    // Has to come before the status range: a 400 with code 1007 ends here with the refusal text,
    // where the next test would make it a validation failure with the server's text.
    if (status == 403 || ApiJsonHelpers::apiErrorCode(map) == kRefusedCode)
        return ServerFailure(refusal);
    if (status < 200 || status > 299) {
        const QString text = ApiJsonHelpers::messageOr(body, fallback);
        if (status == 400)
            return ValidationFailure(text);
        return ServerFailure(text);
    }
    // Reached only with a 2xx status. A 502 with a plain text body has already failed above as a
    // server failure, so the format failure is kept for replies that claim success.
    if (!body.isObject())
        return UnknownFailure(QStringLiteral("FormatException: ") + ApiJsonHelpers::notAnObjectText(body));
    // A body without "success" shows the difference: it fails under successTrue and passes under
    // unlessFalse.
    if (envelope == Envelope::successTrue ? !ApiJsonHelpers::succeeded(body) : ApiJsonHelpers::refused(body))
        return ServerFailure(ApiJsonHelpers::messageOr(body, fallback));
    return map;
}

Result<QList<SupportConversationEntity>> readContacts(int status, const QJsonValue& body) {
    return conversationsOf(status, body, QStringLiteral("Failed to load support contacts."),
                           &SupportConversationEntity::fromContactJson);
}

Result<QList<SupportConversationEntity>> readConversations(int status, const QJsonValue& body) {
    return conversationsOf(status, body, QStringLiteral("Failed to load support conversations."),
                           &SupportConversationEntity::fromConversationJson);
}

Result<SupportConversationEntity> readOpenedConversation(int status, const QJsonValue& body, bool adminDesk,
                                                         qint64 peerProfileId) {
    const Result<QJsonObject> checked = checkReply(status, body, QStringLiteral("Failed to open conversation."),
                                                   refusedMessage(), Envelope::successTrue);
    if (checked.isFailure())
        return checked.failure();
    // The whole body is passed on, not its "data", so finding the record is left to
    // fromOpenedJson. An empty optional means that no id was found.
    std::optional<SupportConversationEntity> opened =
        SupportConversationEntity::fromOpenedJson(checked.value(), adminDesk, peerProfileId);
    if (!opened)
        return ServerFailure(QStringLiteral("Conversation id missing from response."));
    return std::move(*opened);
}

Result<QList<SupportMessageEntity>> readMessages(int status, const QJsonValue& body, qint64 ownProfileId) {
    const Result<QJsonObject> checked =
        checkReply(status, body, QStringLiteral("Failed to load messages."), refusedMessage(), Envelope::successTrue);
    if (checked.isFailure())
        return checked.failure();
    QList<SupportMessageEntity> messages;
    const QJsonArray records = listRecords(checked.value());
    // Walks backwards to turn newest first into oldest first: records 9, 8, 7 come out as 7, 8, 9.
    // The index is signed, so an empty list starts at -1 and the loop doesn't run.
    for (qsizetype i = records.size() - 1; i >= 0; --i)
        if (records.at(i).isObject())
            messages.append(SupportMessageEntity::fromApiJson(records.at(i).toObject(), ownProfileId));
    return messages;
}

Result<SupportMessageEntity> readSentMessage(int status, const QJsonValue& body, qint64 ownProfileId,
                                             const QString& fallback, const QString& refusal) {
    const Result<QJsonObject> checked = checkReply(status, body, fallback, refusal, Envelope::successTrue);
    if (checked.isFailure())
        return checked.failure();
    const QJsonValue data = ApiJsonHelpers::dataOf(checked.value());
    if (!data.isObject())
        return ServerFailure(QStringLiteral("Message missing from response."));
    return SupportMessageEntity::fromApiJson(data.toObject(), ownProfileId);
}

Result<SupportMessageEntity> readDeletedMessage(int status, const QJsonValue& body, const QString& messageId,
                                                qint64 ownProfileId) {
    const Result<QJsonObject> checked =
        checkReply(status, body, QStringLiteral("Failed to delete message."),
                   QStringLiteral("You can't delete this message."), Envelope::successTrue);
    if (checked.isFailure())
        return checked.failure();
    // Unlike readSentMessage, this accepts a reply without "data", since deletedRecord can build
    // the message from the id.
    return SupportMessageEntity::fromApiJson(deletedRecord(checked.value(), messageId), ownProfileId);
}

Result<SupportUploadResult> readUpload(int status, const QJsonValue& body) {
    const Result<QJsonObject> checked =
        checkReply(status, body, QStringLiteral("Upload failed."), refusedMessage(), Envelope::unlessFalse);
    if (checked.isFailure())
        return checked.failure();
    SupportUploadResult result = SupportUploadResult::fromJson(checked.value());
    // Tested here because a later send has to name the upload by this id.
    if (result.uploadId.isEmpty())
        return ServerFailure(QStringLiteral("Upload id missing from response."));
    return result;
}

Result<SupportBulkSendResult> readBulkSend(int status, const QJsonValue& body) {
    const Result<QJsonObject> checked =
        checkReply(status, body, QStringLiteral("Failed to send bulk messages."),
                   QStringLiteral("You can't message these users."), Envelope::successTrue);
    if (checked.isFailure())
        return checked.failure();
    return SupportBulkSendResult::fromJson(checked.value());
}

Result<Unit> readReceipt(int status, const QJsonValue& body, const QString& fallback) {
    // Takes the looser envelope, so a receipt's reply may leave "success" out, but its body must
    // still be an object. Nothing in that body is read after the check.
    const Result<QJsonObject> checked = checkReply(status, body, fallback, refusedMessage(), Envelope::unlessFalse);
    if (checked.isFailure())
        return checked.failure();
    return Unit{};
}

} // namespace brakenvale::support::support_chat_replies
