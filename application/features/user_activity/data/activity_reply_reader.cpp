#include "features/user_activity/data/activity_reply_reader.h"

#include "core/utils/api_json_helpers.h"

namespace brakenvale {

namespace {

bool replySucceeded(const QJsonValue& reply) {
    return reply.isObject() && reply.toObject().value(QLatin1String("success")) == QJsonValue(true);
}

} // namespace

QString activityReplyMessage(const QJsonValue& reply) {
    return reply.isObject() ? ApiJsonHelpers::apiMessage(reply.toObject()).value_or(QString()) : QString();
}

Result<QJsonObject> activityReplyData(const QJsonValue& reply, FailureKind refused, const QString& fetchFailed,
                                      const QString& missingData) {
    if (!replySucceeded(reply)) {
        const QString message = activityReplyMessage(reply);
        return Failure(refused, message.isEmpty() ? fetchFailed : message);
    }
    const QJsonValue data = reply.toObject().value(QLatin1String("data"));
    if (!data.isObject())
        return ServerFailure(missingData);
    return data.toObject();
}

Result<QString> activityWriteReply(const QJsonValue& reply, FailureKind refused, const QString& successText,
                                   const QString& failureText) {
    const QString message = activityReplyMessage(reply);
    if (replySucceeded(reply))
        return message.isEmpty() ? successText : message;
    return Failure(refused, message.isEmpty() ? failureText : message);
}

} // namespace brakenvale
