// The readers of the bhav copy requests' replies, apart from the requests: they need no request
// layer, so they build alone (the fuzz targets link them without it).
#include "features/settlement/data/bhav_copy_replies.h"

#include "core/utils/json_readers.h"
#include "features/settlement/data/settlement_progress_replies.h"

namespace brakenvale {

namespace {

QString bhavJsonTypeName(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Array:
        return QStringLiteral("array");
    case QJsonValue::String:
        return QStringLiteral("string");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    default:
        return QStringLiteral("null");
    }
}

bool bhavEmptyBody(const QJsonValue& body) {
    return body.isNull() || body.isUndefined() || (body.isString() && body.toString().trimmed().isEmpty());
}

// The judged body, or the failure; `fallback` and `statusText` word the server's refusals.
Result<QJsonObject> bhavJudgedBody(const ApiResponse& reply, const QString& fallback, const QString& statusText) {
    const int status = reply.status();
    // A refusal's words count once trimmed: blank words are none, and the fallback is told.
    if (status < 200 || status > 299) {
        const QString message = settlementApiErrorMessage(reply.data).trimmed();
        return ServerFailure(message.isEmpty() ? statusText.arg(status) : message);
    }
    if (!reply.data.isObject()) {
        const QString message = settlementApiErrorMessage(reply.data).trimmed();
        return ServerFailure(
            message.isEmpty()
                ? QStringLiteral("API must return a JSON object (got %1).").arg(bhavJsonTypeName(reply.data))
                : message);
    }
    const QJsonObject body = reply.data.toObject();
    if (body.value(QLatin1String("success")) == QJsonValue(false)) {
        const QString message = jsonScalarText(body.value(QLatin1String("message"))).trimmed();
        return ServerFailure(message.isEmpty() ? fallback : message);
    }
    return body;
}

// An import's or an update's reply: an empty 2xx body is the empty result; otherwise the judged
// body's "data" with its message, the refusals worded "<failed>." and "<failed> (<status>).".
template <class T>
Result<T> bhavActionReply(const ApiResponse& reply, const char* failed) {
    const int status = reply.status();
    if (status >= 200 && status <= 299 && bhavEmptyBody(reply.data))
        return T{};
    const QString what = QString::fromLatin1(failed);
    const Result<QJsonObject> judged = bhavJudgedBody(reply, what + QLatin1Char('.'), what + QStringLiteral(" (%1)."));
    if (!judged)
        return judged.failure();
    const QString message = jsonScalarText(judged.value().value(QLatin1String("message"))).trimmed();
    return settlementRead(judged.value(), T::fromJson(settlementDataObject(judged.value()), message));
}

} // namespace

Result<BhavCopyImportResult> readBhavCopyImportReply(const ApiResponse& reply) {
    return bhavActionReply<BhavCopyImportResult>(reply, "Bhavcopy import failed");
}

Result<BhavCopyUpdateResult> readBhavCopyUpdateReply(const ApiResponse& reply) {
    return bhavActionReply<BhavCopyUpdateResult>(reply, "Bhavcopy update failed");
}

Result<BhavCopyPricesResult> readBhavCopyPricesReply(const ApiResponse& reply) {
    const Result<QJsonObject> judged = bhavJudgedBody(reply, QStringLiteral("Failed to fetch bhavcopy prices."),
                                                      QStringLiteral("Failed to fetch bhavcopy prices (%1)."));
    if (!judged)
        return judged.failure();
    const QJsonValue data = judged.value().value(QLatin1String("data"));
    if (!data.isObject())
        return BhavCopyPricesResult{};
    return settlementRead(judged.value(), BhavCopyPricesResult::fromJson(data.toObject()));
}

Result<QList<BhavCopySampleRow>> readBhavCopySampleReply(const ApiResponse& reply) {
    const int status = reply.status();
    if (status < 200 || status > 299) {
        const QString message = settlementApiErrorMessage(reply.data).trimmed();
        return ServerFailure(message.isEmpty() ? QStringLiteral("Failed to download sample (%1).").arg(status)
                                               : message);
    }
    QString csv;
    if (reply.data.isString()) {
        csv = reply.data.toString();
    } else if (reply.data.isObject()) {
        // A server that wraps the file in its envelope sends the CSV text as the message.
        const QString message = jsonScalarText(reply.data.toObject().value(QLatin1String("message")));
        if (!message.contains(QLatin1Char(','))) {
            const QString error = settlementApiErrorMessage(reply.data);
            return ServerFailure(error.isEmpty() ? QStringLiteral("Unexpected sample response.") : error);
        }
        csv = message;
    } else {
        csv = jsonScalarText(reply.data);
    }
    if (csv.trimmed().isEmpty())
        return ServerFailure(QStringLiteral("Sample file is empty."));
    QList<BhavCopySampleRow> rows = parseBhavCopySampleCsv(csv);
    if (rows.isEmpty())
        return ServerFailure(QStringLiteral("No sample rows found."));
    return rows;
}

} // namespace brakenvale
