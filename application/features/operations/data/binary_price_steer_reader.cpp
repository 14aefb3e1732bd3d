// The readers of BinaryPriceSteerRepository, apart from its request: they need no request layer,
// so they build alone (the fuzz targets link them without it).
#include "features/operations/data/binary_price_steer_repository.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/json_first_given.h"
#include "core/utils/json_readers.h"
#include "features/operations/domain/operations_reply_rules.h"

#include <QJsonArray>

#include <algorithm>

namespace brakenvale::operations {

bool BinaryPriceSteerRepository::successIsLenient(const QJsonObject& body) {
    const QJsonValue success = body.value(QLatin1String("success"));
    if (success.isBool())
        return success.toBool();
    if (success.isDouble())
        return success.toDouble() != 0;
    if (success.isUndefined() || success.isNull())
        return false;
    const QString text = jsonScalarText(success).toLower();
    return text == u"true" || text == u"1" || text == u"yes";
}

QList<binary::BinaryPriceSteer> BinaryPriceSteerRepository::priceSteersFromRoot(const QJsonObject& body) {
    QJsonArray records;
    const QJsonValue data = body.value(QLatin1String("data"));
    if (data.isArray()) {
        records = data.toArray();
    } else if (data.isObject()) {
        const QJsonObject inner = data.toObject();
        const QJsonValue list = jsonFirstGiven(inner, {"records", "items", "data", "steers", "results"});
        if (list.isArray())
            records = list.toArray();
        else if (inner.contains(QLatin1String("symbol")) || inner.contains(QLatin1String("target_price")))
            records.append(inner);
    }
    QList<binary::BinaryPriceSteer> steers;
    for (const QJsonValue& record : records)
        if (record.isObject()) {
            binary::BinaryPriceSteer steer = binary::BinaryPriceSteerModel::fromJson(record.toObject()).toEntity();
            if (!steer.symbol.isEmpty())
                steers.append(steer);
        }
    std::stable_sort(steers.begin(), steers.end(),
                     [](const binary::BinaryPriceSteer& a, const binary::BinaryPriceSteer& b) {
                         if (a.startedAt && b.startedAt)
                             return *a.startedAt > *b.startedAt;
                         if (a.startedAt != b.startedAt)
                             return bool(a.startedAt);
                         return a.id > b.id;
                     });
    return steers;
}

Result<QList<binary::BinaryPriceSteer>> BinaryPriceSteerRepository::priceSteersFromReply(int status,
                                                                                         const QJsonValue& reply) {
    const QJsonObject body = reply.toObject();
    if (status != 200) {
        // A blank or null "message" would be an empty error: the status says more.
        const QString message = jsonScalarText(body.value(QLatin1String("message")));
        if (!message.trimmed().isEmpty())
            return ServerFailure(message);
        return ServerFailure(QStringLiteral("Failed to load price settles (%1).").arg(status));
    }
    if (!reply.isObject())
        return ServerFailure(ApiJsonHelpers::notAnObjectText(reply));
    if (!successIsLenient(body)) {
        const QString message = jsonScalarText(body.value(QLatin1String("message"))).trimmed();
        return ServerFailure(message.isEmpty() ? QStringLiteral("Failed to load price settles.") : message);
    }
    return priceSteersFromRoot(body);
}

} // namespace brakenvale::operations
