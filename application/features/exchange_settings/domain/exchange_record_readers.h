#pragma once

// The lenient field readers that the exchange records' two source files share.

#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QString>
#include <QTime>

#include <cmath>
#include <initializer_list>

namespace brakenvale::exchange_settings::record_readers {

inline bool exchangeJsonAbsent(const QJsonValue& value) {
    return value.isUndefined() || value.isNull();
}

// The first of `keys` that is present and not null.
inline QJsonValue exchangeJsonFirst(const QJsonObject& json, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QJsonValue value = json.value(QLatin1String(key));
        if (!exchangeJsonAbsent(value))
            return value;
    }
    return QJsonValue();
}

inline QString exchangeJsonText(const QJsonObject& json, std::initializer_list<const char*> keys) {
    return stringFromJsonLoose(exchangeJsonFirst(json, keys));
}

inline qint64 exchangeTruncated(double number) {
    if (!(std::fabs(number) <= 9e15))
        return 0;
    return checkedWholeNumber(number).value_or(0);
}

// The slot and holiday number rule: numbers truncated, else the text parsed, else the default.
inline qint64 exchangeSlotNumber(const QJsonValue& value, qint64 fallback) {
    if (exchangeJsonAbsent(value))
        return fallback;
    if (value.isDouble())
        return exchangeTruncated(value.toDouble());
    bool ok = false;
    const qint64 parsed = jsonScalarText(value).trimmed().toLongLong(&ok);
    return ok ? parsed : fallback;
}

inline QString exchangeTwelveHourClock(const QTime& time) {
    return QLocale::c().toString(time, QStringLiteral("hh:mm:ss AP"));
}

} // namespace brakenvale::exchange_settings::record_readers
