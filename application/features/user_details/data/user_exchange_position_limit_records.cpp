/*
 * Converts exchange position limits between JSON and the domain's structs. Replies go through
 * listFromApiRoot, which finds the records, reads each one, drops those without a usable id and
 * sorts the rest; updates go out through the toJson methods. In both directions a missing limit
 * stays apart from a limit of 0.
 */
#include "features/user_details/data/user_exchange_position_limit_records.h"

#include "core/utils/number_readers.h"
#include "features/user_details/data/allowed_exchange_reads.h"
#include "features/user_details/data/user_settings_json.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace brakenvale {

namespace {

// Absent and null both mean that no limit is set. Numbers are taken as they are, and other values
// are read through their text.
std::optional<double> positionLimitLots(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.isDouble())
        return value.toDouble();
    return realFromText(settingsText(value));
}

} // namespace

QString UserExchangeWisePositionLimit::displayLimitValue(const std::optional<double>& maxLots) {
    return maxLots ? settingsNumberText(*maxLots) : QString();
}

QJsonObject UpdateUserExchangeWisePositionLimitEntry::toJson() const {
    // Starts as null so that a cleared limit is sent as an explicit null and the key is still
    // present.
    QJsonValue lots = QJsonValue::Null;
    // Whole limits go out as integers, so 5.0 is sent as 5 and 2.5 stays a double. The bound also
    // keeps infinity, which equals its own trunc, away from the integer cast.
    if (maxLots)
        lots = (*maxLots == std::trunc(*maxLots) && std::fabs(*maxLots) < 9e15) ? QJsonValue(qint64(*maxLots))
                                                                                : QJsonValue(*maxLots);
    return QJsonObject{{"exchange_id", exchangeId}, {"max_lots", lots}};
}

QJsonObject UpdateUserExchangeWisePositionLimitParams::toJson() const {
    QJsonArray exchanges;
    for (const UpdateUserExchangeWisePositionLimitEntry& entry : entries)
        exchanges.append(entry.toJson());
    return QJsonObject{{"exchanges", exchanges}};
}

// An unreadable id becomes 0, which listFromApiRoot then drops. "exchange" stands in only when
// "exchange_name" is absent or null, not when it is an empty text.
UserExchangeWisePositionLimit UserExchangeWisePositionLimitModel::fromApiRecord(const QJsonObject& record) {
    QJsonValue name = record.value(QLatin1String("exchange_name"));
    if (name.isUndefined() || name.isNull())
        name = record.value(QLatin1String("exchange"));
    return UserExchangeWisePositionLimit{settingsLenientInt(record.value(QLatin1String("exchange_id"))).value_or(0),
                                         settingsText(name),
                                         positionLimitLots(record.value(QLatin1String("max_lots")))};
}

QList<UserExchangeWisePositionLimit> UserExchangeWisePositionLimitModel::listFromApiRoot(const QJsonObject& root) {
    const QJsonValue data = root.value(QLatin1String("data"));
    QJsonValue records;
    if (data.isArray()) {
        records = data;
    } else if (data.isObject()) {
        records = data.toObject().value(QLatin1String("records"));
        if (records.isUndefined() || records.isNull())
            records = data.toObject().value(QLatin1String("exchanges"));
    }
    QList<UserExchangeWisePositionLimit> out;
    for (const QJsonObject& record : jsonObjectsOf(records)) {
        UserExchangeWisePositionLimit limit = fromApiRecord(record);
        if (limit.exchangeId > 0)
            out.append(std::move(limit));
    }
    // The first test must come before the others, or named and unnamed records would be compared
    // by different keys. "nse", an unnamed 4, "BSE" and an unnamed 2 end up as BSE, nse, 2, 4.
    // Names that differ only in case keep the reply's order, thanks to the stable sort.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        if (a.exchangeName.isEmpty() != b.exchangeName.isEmpty())
            return !a.exchangeName.isEmpty();
        if (!a.exchangeName.isEmpty())
            return a.exchangeName.toUpper() < b.exchangeName.toUpper();
        return a.exchangeId < b.exchangeId;
    });
    return out;
}

} // namespace brakenvale
