#include "features/app_version/data/latest_version_reply.h"

#include "core/utils/checked_number.h"
#include "features/app_version/domain/app_version_logging.h"

#include <QJsonObject>

namespace brakenvale {
namespace {

QString textOf(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return {};
    if (value.isString())
        return value.toString().trimmed();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble()) {
        const double number = value.toDouble();
        const std::optional<qint64> whole = checkedExactWholeNumber(number);
        return whole ? QString::number(*whole) : QString::number(number);
    }
    return value.toVariant().toString().trimmed();
}

// The first key whose value is present and not null.
QJsonValue firstPresent(const QJsonObject& object, const char* key, const char* fallbackKey) {
    const QJsonValue first = object.value(QLatin1String(key));
    if (!first.isNull() && !first.isUndefined())
        return first;
    return object.value(QLatin1String(fallbackKey));
}

bool lenientBool(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isNull() || value.isUndefined())
        return false;
    const QString text = textOf(value).toLower();
    return text == u"true" || text == u"1" || text == u"yes";
}

QString serverMessage(const QJsonObject& map) {
    const QString direct = map.value(QLatin1String("message")).toString().trimmed();
    if (!direct.isEmpty())
        return direct;
    return map.value(QLatin1String("error")).toObject().value(QLatin1String("message")).toString().trimmed();
}

QString withStatus(int status) {
    return status != 0 ? QStringLiteral(" (%1)").arg(status) : QString();
}

} // namespace

std::optional<LatestAppVersion> parseLatestVersionResponse(const QJsonValue& body, const QString& platform,
                                                           int statusCode) {
    const bool isMap = body.isObject();
    const QJsonObject map = body.toObject();
    const QString message = isMap ? serverMessage(map) : QString();
    const QJsonValue success = map.value(QLatin1String("success"));
    if (statusCode == 404 || (success.isBool() && !success.toBool())) {
        appVersionLog(QStringLiteral("Latest version: ") +
                      (message.isEmpty() ? QStringLiteral("no version found for ") + platform : message) +
                      withStatus(statusCode) + u'.');
        return std::nullopt;
    }
    if (statusCode < 200 || statusCode > 299) {
        appVersionLog(QStringLiteral("Latest version: unavailable") +
                      (message.isEmpty() ? QString() : u": " + message) + QStringLiteral(" (%1).").arg(statusCode));
        return std::nullopt;
    }
    const QJsonValue data = map.value(QLatin1String("data"));
    if (!data.isObject()) {
        appVersionLog(QStringLiteral("Latest version: payload missing") +
                      (message.isEmpty() ? QString() : u": " + message) + u'.');
        return std::nullopt;
    }
    const QJsonObject record = data.toObject();
    LatestAppVersion latest;
    latest.version = textOf(record.value(QLatin1String("version")));
    latest.platform = textOf(record.value(QLatin1String("platform")));
    latest.downloadUrl = textOf(firstPresent(record, "downloadUrl", "download_url"));
    latest.mandatory = lenientBool(record.value(QLatin1String("mandatory")));
    latest.releaseNotes = textOf(firstPresent(record, "releaseNotes", "release_notes"));
    latest.identity = AppVersionIdentity::parse(latest.version);
    if (!latest.identity.isValid()) {
        appVersionLog(QStringLiteral("Latest version: invalid version payload for ") + platform + u'.');
        return std::nullopt;
    }
    return latest;
}

} // namespace brakenvale
