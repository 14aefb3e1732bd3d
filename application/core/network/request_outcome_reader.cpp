/*
 * Reads reply bodies whose shape is not guaranteed. Qt's JSON conversions give an empty object or
 * a default value on a wrong type, so a malformed body ends as none or false without an exception.
 */
#include "core/network/request_outcome_reader.h"

#include "core/utils/checked_number.h"

#include <QJsonObject>

namespace brakenvale {

std::optional<KeptOutcome> readKeptOutcome(const QJsonValue& lookUpBody) {
    const QJsonObject kept = lookUpBody.toObject().value(QLatin1String("data")).toObject();
    // A missing or non-numeric status, the string "200" included, becomes -1 and fails the range
    // check below.
    const std::optional<qint64> status = checkedExactWholeNumber(kept.value(QLatin1String("status")).toDouble(-1));
    if (!status || *status < 100 || *status > 599)
        return std::nullopt;
    return KeptOutcome{int(*status), kept.value(QLatin1String("body")),
                       kept.value(QLatin1String("replayed")).toBool(false)};
}

std::optional<QString> lostAnswerErrorText(const QJsonValue& data) {
    if (!data.isObject())
        return std::nullopt;
    const QJsonValue error = data.toObject().value(QLatin1String("error"));
    if (error.isUndefined() || error.isNull())
        return std::nullopt;
    // A number or boolean is turned into text, while a nested object gives an empty text and so
    // none. Blanks are not trimmed here.
    const QString text = error.isString() ? error.toString() : error.toVariant().toString();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> refusalMessageText(const QJsonValue& data) {
    if (!data.isObject())
        return std::nullopt;
    const QJsonObject body = data.toObject();
    for (const char* key : {"message", "detail", "error", "errMessage"}) {
        const QJsonValue value = body.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            continue;
        const QString text = (value.isString() ? value.toString() : value.toVariant().toString()).trimmed();
        // A blank value ends the search: {"message": " ", "detail": "Limit"} gives none, while a
        // null message is skipped and gives "Limit".
        if (text.isEmpty())
            return std::nullopt;
        return text;
    }
    return std::nullopt;
}

bool isKeyReuseRefusal(const QJsonValue& data) {
    return data.toObject().value(QLatin1String("code")).toString() == u"idempotency_key_reused";
}

} // namespace brakenvale
