// The readers of the external settings' replies, apart from their requests: they need no request
// layer, so they build alone (the fuzz targets link them without it).
#include "features/operations/data/external_setting_replies.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/json_readers.h"
#include "features/operations/domain/operations_reply_rules.h"

#include <QJsonArray>

namespace brakenvale::operations {

Result<QJsonObject> externalSettingEnvelope(int status, const QJsonValue& body, const QString& statusText,
                                            const QString& refusedText) {
    if (std::optional<QString> lost = ApiJsonHelpers::lostAnswer(status, body))
        return ServerFailure(*lost);
    // A refusal of what was asked (4xx) says why in the server's words; any other status only
    // that it failed.
    if (status >= 400 && status <= 499 && body.isObject()) {
        const QString message = replyMessageText(body.toObject());
        if (!message.trimmed().isEmpty())
            return ServerFailure(QStringLiteral("Exception: ") + message);
    }
    if (status != 200)
        return ServerFailure(QStringLiteral("Exception: %1 (%2).").arg(statusText).arg(status));
    if (!body.isObject())
        return ServerFailure(QStringLiteral("FormatException: ") + ApiJsonHelpers::notAnObjectText(body));
    const QJsonObject object = body.toObject();
    if (!successIsExactlyTrue(object)) {
        const QString message = object.contains(QLatin1String("message")) ? replyMessageText(object) : refusedText;
        return ServerFailure(QStringLiteral("Exception: ") + message);
    }
    return object;
}

Result<ExternalSettingVpn> vpnFromExternalSettingReply(const Result<QJsonObject>& envelope, const QString& missing) {
    if (envelope.isFailure())
        return envelope.failure();
    const QJsonValue data = envelope.value().value(QLatin1String("data"));
    if (!data.isObject())
        return ServerFailure(QStringLiteral("FormatException: ") + missing);
    return ExternalSettingVpn::fromVpnRestrictionApi(data.toObject());
}

Result<QList<SpotIndexEntry>> spotIndexFromExternalSettingReply(const Result<QJsonObject>& envelope) {
    if (envelope.isFailure())
        return envelope.failure();
    return jsonObjectList(envelope.value().value(QLatin1String("data")), &SpotIndexEntry::fromApiJson);
}

Result<ExternalSettingPageRead> tradeLimitsFromExternalSettingReply(const Result<QJsonObject>& envelope) {
    if (envelope.isFailure())
        return envelope.failure();
    const QJsonValue data = envelope.value().value(QLatin1String("data"));
    if (!data.isObject())
        return ServerFailure(QStringLiteral("FormatException: Trade limits response missing data."));
    ExternalSettingPageRead out;
    const QJsonValue records = data.toObject().value(QLatin1String("records"));
    if (records.isArray()) {
        const QJsonArray list = records.toArray();
        out.rawRecordCount = int(list.size());
        for (const QJsonValue& element : list) {
            if (!element.isObject())
                continue;
            std::optional<ExternalSettingBulkOrder> row =
                ExternalSettingBulkOrder::fromExternalTradeLimitRecord(element.toObject());
            if (!row)
                return ServerFailure(
                    QStringLiteral("FormatException: Trade limits record has an unreadable \"interval_time\"."));
            out.data.bulkOrders.append(*row);
        }
    }
    return out;
}

} // namespace brakenvale::operations
