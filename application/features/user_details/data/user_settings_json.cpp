/*
 * Turns loosely typed JSON values into integers and text, and decides whether a reply counts as a
 * success. checkSettingsReply fills either the root or the failure text, which readSettingsReply
 * relies on.
 */
#include "features/user_details/data/user_settings_json.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"

#include <QJsonArray>
#include <QLocale>

#include <cmath>

namespace brakenvale {

std::optional<qint64> settingsLenientInt(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.isDouble())
        return checkedWholeNumber(value.toDouble());
    bool ok = false;
    // Text must be a whole number: "12" gives 12, while "2.5" gives none although the JSON number
    // 2.5 gives 2.
    const qint64 parsed = jsonScalarText(value).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return parsed;
}

QString settingsText(const QJsonValue& value) {
    return jsonScalarText(value).trimmed();
}

QString settingsNumberText(double value) {
    // Below 9e15 a double still holds each whole number exactly and fits qint64, so the cast loses
    // nothing.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

SettingsReplyCheck checkSettingsReply(const QJsonValue& body, const QString& fallback) {
    if (!body.isObject())
        return {std::nullopt, QStringLiteral("FormatException: ") + ApiJsonHelpers::notAnObjectText(body)};
    const QJsonObject root = body.toObject();
    if (root.value(QLatin1String("success")) == QJsonValue(true))
        return {root, QString()};
    return {std::nullopt, ApiJsonHelpers::apiMessage(root).value_or(fallback)};
}

} // namespace brakenvale
