// The readers of the login history's replies, apart from their requests: they need no request
// layer, so they build alone (the fuzz targets link them without it).
#include "features/histories/data/history_replies.h"

#include "core/utils/api_json_helpers.h"

namespace brakenvale {

namespace {

Failure historyReplyError(const QString& message) {
    return ServerFailure(QStringLiteral("Exception: ") + message);
}

} // namespace

Result<QJsonObject> historyReplyRoot(int status, const QJsonValue& reply, const QString& failedTo) {
    if (std::optional<QString> lost = ApiJsonHelpers::lostAnswer(status, reply))
        return ServerFailure(*lost);
    if (status < 200 || status > 299)
        return historyReplyError(QStringLiteral("Failed to %1 (%2).").arg(failedTo).arg(status));
    if (!reply.isObject()) {
        return historyReplyError(QStringLiteral("API must return a JSON object (got %1).")
                                     .arg(reply.isArray() ? QStringLiteral("list") : QStringLiteral("other")));
    }
    const QJsonObject root = reply.toObject();
    if (root.value(u"success") == QJsonValue(false))
        return historyReplyError(
            ApiJsonHelpers::apiMessage(root).value_or(QStringLiteral("Failed to %1.").arg(failedTo)));
    return root;
}

} // namespace brakenvale
