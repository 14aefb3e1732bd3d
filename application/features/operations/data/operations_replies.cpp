// The readers of the operations' replies, apart from their requests: they need no request layer,
// so they build alone (the fuzz targets link them without it).
#include "features/operations/data/operations_replies.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/json_readers.h"
#include "features/operations/domain/operations_reply_rules.h"

#include <QJsonArray>
#include <QJsonObject>

namespace brakenvale::operations {

namespace {

// Another page follows: "hasNextPage" when a boolean; absent or null, when this page was full.
bool operationsMorePages(const QJsonValue& hasNext, qsizetype records) {
    if (hasNext.isBool())
        return hasNext.toBool();
    return (hasNext.isUndefined() || hasNext.isNull()) && records >= 100;
}

// A "message" worth showing: given, not null and not blank (a blank one would be an empty error).
bool messageGiven(const QJsonObject& body) {
    return !replyMessageText(body).trimmed().isEmpty();
}

bool serverSuccessIsTrue(const QJsonObject& body) {
    const QJsonValue success = body.value(QLatin1String("success"));
    return success.isBool() && success.toBool();
}

QString serverBodyMessage(const QJsonObject& body, const QString& fallback) {
    const QString message = jsonScalarText(body.value(QLatin1String("message")));
    return message.trimmed().isEmpty() ? fallback : message;
}

// The server's message, when the reply is an object with a non-null "message".
std::optional<QString> messageSettingServerMessage(const QJsonValue& body) {
    if (!body.isObject())
        return std::nullopt;
    const QString message = replyMessageText(body.toObject());
    if (message.trimmed().isEmpty())
        return std::nullopt;
    return message;
}

bool statusIsSuccess(int status) {
    return status >= 200 && status <= 299;
}

} // namespace

Result<OperationsListPage<RuleEntity, QString>> rulesPageFromReply(const QJsonValue& reply) {
    const QJsonObject body = reply.toObject();
    if (!reply.isObject() || !successIsExactlyTrue(body))
        return ServerFailure(ApiJsonHelpers::apiMessage(body).value_or(QStringLiteral("Failed to fetch rules.")));
    const QJsonValue data = body.value(QLatin1String("data"));
    QJsonArray records;
    OperationsListPage<RuleEntity, QString> page;
    if (data.isArray()) {
        records = data.toArray();
    } else if (data.isObject()) {
        const QJsonValue list = data.toObject().value(QLatin1String("records"));
        records = list.isArray() ? list.toArray() : QJsonArray();
        page.more = operationsMorePages(data.toObject().value(QLatin1String("hasNextPage")), records.size());
    } else {
        return ServerFailure(QStringLiteral("Rules response is missing payload."));
    }
    page.empty = records.isEmpty();
    for (const QJsonValue& element : records) {
        if (!element.isObject())
            continue;
        const QJsonObject record = element.toObject();
        page.ids.append(stringIdFromJson(record.value(QLatin1String("id"))));
        const QJsonValue deleted = record.value(QLatin1String("is_deleted"));
        const QJsonValue active = record.value(QLatin1String("is_active"));
        if ((deleted.isBool() && deleted.toBool()) || (active.isBool() && !active.toBool()))
            continue;
        page.kept.append(ruleFromJson(record));
    }
    return page;
}

Result<QString> ruleWriteOutcome(int status, const QJsonValue& reply, const RuleWriteTexts& texts) {
    if (std::optional<QString> lost = ApiJsonHelpers::lostAnswer(status, reply))
        return ServerFailure(*lost);
    const QJsonObject body = reply.toObject();
    if (!statusIsSuccess(status)) {
        if (reply.isObject() && messageGiven(body))
            return ServerFailure(replyMessageText(body));
        return ServerFailure(QLatin1String(texts.failedStatus) + QString::number(status) + QStringLiteral(")."));
    }
    if (!successIsExactlyTrue(body))
        return ServerFailure(ApiJsonHelpers::apiMessage(body).value_or(QLatin1String(texts.failed)));
    return messageGiven(body) ? replyMessageText(body) : QString::fromLatin1(texts.ok);
}

Result<OperationsListPage<MessageSettingRecordModel, qint64>>
messageSettingsPageFromReply(const QJsonValue& reply, const QDateTime& now, bool includeInactive) {
    if (!reply.isObject())
        return ServerFailure(ApiJsonHelpers::notAnObjectText(reply));
    const QJsonObject body = reply.toObject();
    if (!successIsExactlyTrue(body))
        return ServerFailure(
            ApiJsonHelpers::apiMessage(body).value_or(QStringLiteral("Failed to fetch message settings.")));
    const QJsonValue data = body.value(QLatin1String("data"));
    if (!data.isObject())
        return ServerFailure(QStringLiteral("Message settings response is missing payload."));
    const QJsonObject payload = data.toObject();
    const QJsonValue recordsValue = payload.value(QLatin1String("records"));
    const QJsonArray records = recordsValue.isArray() ? recordsValue.toArray() : QJsonArray();
    OperationsListPage<MessageSettingRecordModel, qint64> page;
    page.empty = records.isEmpty();
    for (const QJsonValue& element : records) {
        if (!element.isObject())
            continue;
        const MessageSettingRecordModel record = messageSettingFromApiJson(element.toObject(), now);
        page.ids.append(record.id);
        if (!record.isDeleted && (includeInactive || record.isActive))
            page.kept.append(record);
    }
    page.more = operationsMorePages(payload.value(QLatin1String("hasNextPage")), records.size());
    return page;
}

Result<QString> messageSettingSaved(int status, const QJsonValue& body, const QString& failedStatus,
                                    const QString& refused, const QString& done) {
    if (std::optional<QString> lost = ApiJsonHelpers::lostAnswer(status, body))
        return ServerFailure(*lost);
    const std::optional<QString> message = messageSettingServerMessage(body);
    if (!statusIsSuccess(status))
        return ServerFailure(message.value_or(failedStatus.arg(status)));
    if (!body.isObject())
        return ServerFailure(ApiJsonHelpers::notAnObjectText(body));
    if (!successIsExactlyTrue(body.toObject()))
        return ServerFailure(message.value_or(refused));
    return message.value_or(done);
}

Result<QString> messageSettingDeleted(int status, const QJsonValue& body) {
    if (std::optional<QString> lost = ApiJsonHelpers::lostAnswer(status, body))
        return ServerFailure(*lost);
    const std::optional<QString> message = messageSettingServerMessage(body);
    if (!statusIsSuccess(status))
        return ServerFailure(message.value_or(QStringLiteral("Failed to delete message (%1).").arg(status)));
    if (body.isUndefined() || body.isNull() || (body.isString() && body.toString().trimmed().isEmpty()))
        return QStringLiteral("Message deleted.");
    if (!body.isObject())
        return ServerFailure(ApiJsonHelpers::notAnObjectText(body));
    const QJsonObject object = body.toObject();
    if (object.isEmpty())
        return QStringLiteral("Message deleted.");
    if (!successIsNotExactlyFalse(object))
        return ServerFailure(message.value_or(QStringLiteral("Failed to delete message setting.")));
    return message.value_or(QStringLiteral("Message deleted."));
}

QString serverReplyMessage(const QJsonValue& reply) {
    if (reply.isObject()) {
        const QJsonObject body = reply.toObject();
        const QString message = jsonScalarText(body.value(QLatin1String("message")));
        if (!message.isEmpty())
            return message;
        return jsonScalarText(body.value(QLatin1String("error")));
    }
    if (reply.isString())
        return reply.toString();
    return QString();
}

Result<QList<ServerEntity>> serversFromReply(int status, const QJsonValue& reply) {
    if (status != 200)
        return ServerFailure(
            QStringLiteral("Failed to fetch servers (%1). %2").arg(status).arg(serverReplyMessage(reply)));
    const QJsonObject body = reply.toObject();
    if (!reply.isObject() || !serverSuccessIsTrue(body))
        return ServerFailure(serverBodyMessage(body, QStringLiteral("Failed to fetch servers.")));
    QList<ServerEntity> servers;
    const QJsonValue data = body.value(QLatin1String("data"));
    const QJsonValue records = data.toObject().value(QLatin1String("records"));
    if (!data.isObject() || !records.isArray())
        return servers;
    int index = 0;
    for (const QJsonValue& record : records.toArray())
        if (record.isObject())
            servers.append(serverFromApiRecord(record.toObject(), ++index));
    return servers;
}

Result<QString> serverCreatedFromReply(int status, const QJsonValue& reply) {
    if (std::optional<QString> lost = ApiJsonHelpers::lostAnswer(status, reply))
        return ServerFailure(*lost);
    if (!statusIsSuccess(status))
        return ServerFailure(
            QStringLiteral("Failed to create server (%1). %2").arg(status).arg(serverReplyMessage(reply)));
    const QJsonObject body = reply.toObject();
    if (!serverSuccessIsTrue(body))
        return ServerFailure(serverBodyMessage(body, QStringLiteral("Failed to create server.")));
    const QString message = jsonScalarText(body.value(QLatin1String("message"))).trimmed();
    return message.isEmpty() ? QStringLiteral("Server created.") : message;
}

Result<Unit> serverUpdatedFromReply(int status, const QJsonValue& reply) {
    if (std::optional<QString> lost = ApiJsonHelpers::lostAnswer(status, reply))
        return ServerFailure(*lost);
    if (status != 200)
        return ServerFailure(
            QStringLiteral("Failed to update server (%1). %2").arg(status).arg(serverReplyMessage(reply)));
    const QJsonObject body = reply.toObject();
    if (!serverSuccessIsTrue(body))
        return ServerFailure(serverBodyMessage(body, QStringLiteral("Failed to update server.")));
    return Unit{};
}

Result<QList<InactivityPolicy>> inactivityPoliciesFromReply(int status, const QJsonValue& reply) {
    if (status != 200)
        return ServerFailure(QStringLiteral("Failed to load inactivity policies (%1).").arg(status));
    if (!reply.isObject())
        return ServerFailure(ApiJsonHelpers::notAnObjectText(reply));
    const QJsonObject body = reply.toObject();
    if (!successIsExactlyTrue(body)) {
        const QString message = replyMessageText(body);
        return ServerFailure(message.trimmed().isEmpty() ? QStringLiteral("Failed to load inactivity policies.")
                                                         : message);
    }
    return inactivityPoliciesFromDataField(body.value(QLatin1String("data")));
}

Result<InactivityPoliciesUpdateResult> inactivityPoliciesSavedFromReply(int status, const QJsonValue& reply) {
    if (std::optional<QString> lost = ApiJsonHelpers::lostAnswer(status, reply))
        return ServerFailure(*lost);
    if (!statusIsSuccess(status))
        return ServerFailure(QStringLiteral("Failed to save policies (%1).").arg(status));
    if (!reply.isObject())
        return ServerFailure(ApiJsonHelpers::notAnObjectText(reply));
    const QJsonObject answer = reply.toObject();
    if (!successIsExactlyTrue(answer)) {
        const QString message = replyMessageText(answer);
        return ServerFailure(message.trimmed().isEmpty() ? QStringLiteral("Failed to save inactivity policies.")
                                                         : message);
    }
    const QJsonValue data = answer.value(QLatin1String("data"));
    InactivityPoliciesUpdateResult result;
    result.policies = inactivityPoliciesFromDataField(data);
    result.message = replyMessageText(answer);
    if (result.message.isEmpty() && data.isObject())
        result.message = replyMessageText(data.toObject());
    if (result.message.isEmpty())
        result.message = QStringLiteral("Policies saved.");
    return result;
}

} // namespace brakenvale::operations
