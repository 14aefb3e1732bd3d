// The readers of the tools' replies, apart from their requests: they need no request layer, so
// they build alone (the fuzz targets link them without it).
#include "features/tools/data/tools_replies.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"

#include <QJsonArray>
#include <QJsonObject>

namespace brakenvale::tools {

namespace {

// The common gate for the market timing readers: they go on to the records only with a body that
// reports success. The fallback text is decoded as Latin-1, so it must stay within that set.
Result<QJsonObject> marketTimingEnvelope(const QJsonValue& reply, const char* fallback) {
    if (!reply.isObject())
        return ServerFailure(QString::fromLatin1(fallback));
    const QJsonObject body = reply.toObject();
    // Compares with the JSON value true, so a missing `success`, a 1 or the text "true" all count
    // as failure.
    if (body.value(QLatin1String("success")) == QJsonValue(true))
        return body;
    const std::optional<QString> message = ApiJsonHelpers::apiMessage(body);
    // The server's own message wins unless it is missing or empty, so a failure does not reach the
    // user without words.
    return ServerFailure(message && !message->isEmpty() ? *message : QString::fromLatin1(fallback));
}

// Qt turns a missing or wrongly typed step into an empty object or array, so a successful reply
// without `data.records` reads as an empty page and not as a failure.
QJsonArray pageRecords(const QJsonObject& body) {
    return body.value(QLatin1String("data")).toObject().value(QLatin1String("records")).toArray();
}

QJsonArray dataList(const QJsonObject& body) {
    return body.value(QLatin1String("data")).toArray();
}

// Only a JSON true marks a record deleted; a record without the field is kept.
bool marketTimingDeleted(const QJsonObject& record) {
    return record.value(QLatin1String("is_deleted")) == QJsonValue(true);
}

// The record's own number goes first, then the nested `settings.sequence.value`. For example,
// settings holding a sequence with value 3 give 3, while the text "3" is no number and leads to 0.
double marketTimingSequence(const QJsonObject& record) {
    const QJsonValue own = record.value(QLatin1String("sequence"));
    if (own.isDouble())
        return own.toDouble();
    const QJsonValue settings = record.value(QLatin1String("settings"));
    if (settings.isObject()) {
        const QJsonValue value = settings.toObject().value(QLatin1String("sequence"));
        const QJsonValue inner = value.isObject() ? value.toObject().value(QLatin1String("value")) : QJsonValue();
        if (inner.isDouble())
            return inner.toDouble();
    }
    return 0;
}

} // namespace

Result<QList<ExchangeModel>> marketExchangesFromReply(const QJsonValue& reply, const char* fallback) {
    const Result<QJsonObject> body = marketTimingEnvelope(reply, fallback);
    if (body.isFailure())
        return body.failure();
    QList<ExchangeModel> exchanges;
    for (const QJsonValue& value : pageRecords(body.value())) {
        if (!value.isObject())
            continue;
        const ExchangeModel exchange = ExchangeModel::fromJson(value.toObject());
        // Id 0 and an empty name are refused because callers pick an exchange by its id and show
        // it by its name.
        if (exchange.isDeleted || !exchange.isActive || exchange.id == 0 || exchange.name.isEmpty())
            continue;
        exchanges.append(exchange);
    }
    return exchanges;
}

Result<QList<exchange_settings::ExchangeSessionSlot>> marketSessionSlotsFromReply(const QJsonValue& reply) {
    const Result<QJsonObject> body = marketTimingEnvelope(reply, "Failed to fetch session slots.");
    if (body.isFailure())
        return body.failure();
    QList<exchange_settings::ExchangeSessionSlot> slots;
    // Entries that are not objects are skipped one by one, so a single odd entry does not lose the
    // other slots.
    for (const QJsonValue& value : dataList(body.value()))
        if (value.isObject() && !marketTimingDeleted(value.toObject()))
            slots.append(exchange_settings::ExchangeSessionSlot::fromJson(value.toObject()));
    return slots;
}

Result<QList<OpenExchangeRecord>> openExchangesFromReply(const QJsonValue& reply) {
    const Result<QJsonObject> body = marketTimingEnvelope(reply, "Failed to fetch open exchanges.");
    if (body.isFailure())
        return body.failure();
    QList<OpenExchangeRecord> open;
    for (const QJsonValue& value : pageRecords(body.value())) {
        if (!value.isObject())
            continue;
        const QJsonObject record = value.toObject();
        // Here a missing `is_active` counts as active; only an explicit false drops the record.
        if (marketTimingDeleted(record) || record.value(QLatin1String("is_active")) == QJsonValue(false))
            continue;
        const QString name = record.value(QLatin1String("name")).toString().trimmed();
        if (name.isEmpty())
            continue;
        const QJsonValue id = record.value(QLatin1String("id"));
        // The "#" keeps names and ids apart: an exchange named "7" without a usable id gets the
        // key "#7", while one with id 7 gets "7". Without it, the paged read would take them for
        // the same record.
        QString key = QStringLiteral("#") + name;
        if (const std::optional<qint64> whole = id.isDouble() ? checkedWholeNumber(id.toDouble()) : std::nullopt)
            key = QString::number(*whole);
        open.append({key, marketTimingSequence(record), name});
    }
    return open;
}

Result<QList<MarketHoliday>> marketHolidaysFromReply(const QJsonValue& reply) {
    const Result<QJsonObject> body = marketTimingEnvelope(reply, "Failed to fetch holidays.");
    if (body.isFailure())
        return body.failure();
    QList<MarketHoliday> holidays;
    for (const QJsonValue& value : dataList(body.value())) {
        if (!value.isObject() || marketTimingDeleted(value.toObject()))
            continue;
        const QJsonObject record = value.toObject();
        // Two spellings of the field are accepted. The second is tried only when the first is
        // missing or null, not when it holds something that cannot be read as a day.
        QJsonValue start = record.value(QLatin1String("start_at_ist"));
        if (start.isUndefined() || start.isNull())
            start = record.value(QLatin1String("startAtIst"));
        const std::optional<QString> day = marketHolidayIsoDateFromStartAtIst(start);
        // A holiday whose day cannot be worked out is left out, and the rest of the list still
        // comes through.
        if (!day)
            continue;
        holidays.append({*day, record.value(QLatin1String("name")).toString().trimmed(),
                         record.value(QLatin1String("reason")).toString().trimmed()});
    }
    return holidays;
}

Result<TotalVolumeEntity> totalVolumeFromReply(const QJsonValue& reply, const QString& exchangeName) {
    const QJsonObject body = reply.toObject();
    const QJsonValue success = body.value(QLatin1String("success"));
    // A reply that is not an object became an empty body above, so its `success` is undefined and
    // it fails here with the others.
    if (!reply.isObject() || !success.isBool() || !success.toBool())
        return ServerFailure(
            ApiJsonHelpers::apiMessage(body).value_or(QStringLiteral("Failed to fetch total volume.")));
    const QJsonValue data = body.value(QLatin1String("data"));
    // A separate failure from the one above: the server reported success but sent no volume
    // object, as with `data` set to null.
    if (!data.isObject())
        return ServerFailure(QStringLiteral("Total volume response is missing payload."));
    // The exchange's name comes from the caller and is passed along with the payload.
    return TotalVolumeEntity::fromJson(exchangeName, data.toObject());
}

} // namespace brakenvale::tools
