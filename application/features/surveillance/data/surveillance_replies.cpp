// The readers of the surveillance replies, apart from their requests: they need no request layer,
// so they build alone (the fuzz targets link them without it).
#include "features/surveillance/data/surveillance_replies.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"

namespace brakenvale::surveillance {

namespace {

// Gives a reply of the wrong shape a common prefix, which sets it apart from a refusal the server
// explains itself.
QString formatError(const QString& text) {
    return QStringLiteral("FormatException: ") + text;
}

QString notAnObject(const QJsonValue& body) {
    return formatError(ApiJsonHelpers::notAnObjectText(body));
}

// "message" when given and not blank; `fallback` otherwise (a blank one would be an empty error).
QString messageOr(const QJsonObject& body, const QString& fallback) {
    const QJsonValue message = body.value(QLatin1String("message"));
    // An absent or null message counts as blank. The blank test works on a trimmed copy, but a
    // message that passes is returned with its own spacing.
    const QString text = message.isUndefined() || message.isNull() ? QString() : jsonScalarText(message);
    return text.trimmed().isEmpty() ? fallback : text;
}

// Closes the bracket that `start` must leave open: "Import failed (" with 500 gives "Import failed
// (500).".
QString statusText(const QString& start, int status) {
    return start + QString::number(status) + QStringLiteral(").");
}

} // namespace

Result<QJsonObject> surveillanceEnvelope(int status, const QJsonValue& reply, const QString& fallback) {
    // This check goes first: when lostAnswer gives a text, that text is the failure, and the body
    // is not judged by its shape.
    if (std::optional<QString> lost = ApiJsonHelpers::lostAnswer(status, reply))
        return ServerFailure(*lost);
    if (!reply.isObject())
        return ServerFailure(notAnObject(reply));
    const QJsonObject body = reply.toObject();
    const QJsonValue success = body.value(QLatin1String("success"));
    // Both conditions must hold. A 201 with "success" true is a failure here, and so is a 200
    // whose "success" is the text "true" or is missing.
    if (status == 200 && success.isBool() && success.toBool())
        return body;
    return ServerFailure(messageOr(body, fallback));
}

Result<SurveillanceAlertPage> alertPageFromReply(int status, const QJsonValue& reply, const QString& fallback,
                                                 const QString& missing) {
    // The envelope has settled status and "success" by this point, so what follows looks at the
    // payload alone.
    const Result<QJsonObject> body = surveillanceEnvelope(status, reply, fallback);
    if (body.isFailure())
        return body.failure();
    const QJsonValue data = body.value().value(QLatin1String("data"));
    if (!data.isObject())
        return ServerFailure(formatError(missing));
    return SurveillanceAlertPage::fromJson(data.toObject());
}

Result<SurveillanceAlert> investigatedAlertFromReply(int status, const QJsonValue& reply, qint64 alertId) {
    const Result<QJsonObject> body = surveillanceEnvelope(
        status, reply, statusText(QStringLiteral("Failed to update alert investigation ("), status));
    if (body.isFailure())
        return body.failure();
    const QJsonValue data = body.value().value(QLatin1String("data"));
    // When "data" is no object, a null value stands in for the alert, so the one check below
    // covers both a missing "data" and a missing "alert".
    const QJsonValue alert = data.isObject() ? data.toObject().value(QLatin1String("alert")) : QJsonValue();
    if (!alert.isObject())
        return ServerFailure(formatError(QStringLiteral("Investigation response is missing the updated alert.")));
    const SurveillanceAlert read = SurveillanceAlert::fromJson(alert.toObject());
    // A record without a readable id is read as id 0, so it fails this check too when a positive
    // id was asked for. With 42 asked for, a reply for 41 is an error although its status was 200.
    if (read.id != alertId)
        return ServerFailure(formatError(QStringLiteral("Investigation response names another alert.")));
    return read;
}

Result<qint64> alertsMarkedReadFromReply(int status, const QJsonValue& reply, const QString& fallback, qint64 count) {
    const Result<QJsonObject> body = surveillanceEnvelope(status, reply, fallback);
    if (body.isFailure())
        return body.failure();
    const QJsonValue data = body.value().value(QLatin1String("data"));
    // The change has succeeded by now, so a missing "data" or count is no failure; the caller's
    // count stands in.
    if (!data.isObject())
        return count;
    const QJsonValue updated = data.toObject().value(QLatin1String("updatedCount"));
    if (updated.isUndefined() || updated.isNull())
        return count;
    // Takes a number or a numeric text: 3 and "3" both give 3, while 2.5 or "many" gives `count`.
    return surveillance_json::whole(updated, count);
}

// `type` appears in the failure sentences alone; the reply is not checked to be about that type.
Result<SurveillanceSettingList> settingsFromReply(int status, const QJsonValue& reply, const QString& type) {
    const Result<QJsonObject> body = surveillanceEnvelope(
        status, reply, statusText(QStringLiteral("Failed to load ") + type + QStringLiteral(" settings ("), status));
    if (body.isFailure())
        return body.failure();
    const QJsonValue data = body.value().value(QLatin1String("data"));
    if (!data.isObject())
        return ServerFailure(formatError(type + QStringLiteral(" settings response is missing data.")));
    return SurveillanceSettingList::fromJson(data.toObject());
}

// `key` names the field that holds the count, which lets save and delete share this reader with
// "upsertedCount" and "deletedCount".
Result<qint64> settingsChangedFromReply(int status, const QJsonValue& reply, const QString& fallback, const char* key,
                                        qint64 count) {
    const Result<QJsonObject> body = surveillanceEnvelope(status, reply, fallback);
    if (body.isFailure())
        return body.failure();
    const QJsonValue data = body.value().value(QLatin1String("data"));
    if (!data.isObject())
        return count;
    const QJsonValue changed = data.toObject().value(QLatin1String(key));
    // Stricter than the mark-read count: a numeric text such as "3" is not read here and gives
    // `count`.
    if (!changed.isDouble())
        return count;
    return checkedWholeNumber(changed.toDouble()).value_or(count);
}

Result<QString> settingsImportedFromReply(int status, const QJsonValue& reply) {
    if (std::optional<QString> lost = ApiJsonHelpers::lostAnswer(status, reply))
        return ServerFailure(*lost);
    // An import does not use the shared envelope: any status from 200 to 299 can succeed, and the
    // body may be something other than an object.
    if (status >= 200 && status <= 299) {
        if (!reply.isObject())
            return QStringLiteral("Import completed.");
        const QJsonObject body = reply.toObject();
        const QJsonValue success = body.value(QLatin1String("success"));
        // An explicit false is what turns a 2xx reply into a failure. A missing "success", or one
        // that is not a boolean, lets the import count as done.
        if (success.isBool() && !success.toBool())
            return ServerFailure(messageOr(body, QStringLiteral("Import failed.")));
        return messageOr(body, QStringLiteral("Import completed."));
    }
    if (!reply.isObject())
        return ServerFailure(notAnObject(reply));
    // Outside 2xx the reply's "success" is not consulted at all; its message is shown, or else the
    // status, as in "Import failed (413).".
    return ServerFailure(messageOr(reply.toObject(), statusText(QStringLiteral("Import failed ("), status)));
}

} // namespace brakenvale::surveillance
