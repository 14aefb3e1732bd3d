#include "features/operations/domain/operations_reply_rules.h"

#include "core/utils/json_readers.h"

namespace brakenvale::operations {

bool successIsExactlyTrue(const QJsonObject& body) {
    const QJsonValue success = body.value(QLatin1String("success"));
    return success.isBool() && success.toBool();
}

bool successIsNotExactlyFalse(const QJsonObject& body) {
    const QJsonValue success = body.value(QLatin1String("success"));
    return !(success.isBool() && !success.toBool());
}

QString replyMessageText(const QJsonObject& body) {
    const QJsonValue message = body.value(QLatin1String("message"));
    return message.isUndefined() || message.isNull() ? QString() : jsonScalarText(message);
}

} // namespace brakenvale::operations
