/*
 * Turns the JSON replies of the activity tabs into Result values: either usable data or a Failure
 * whose text can be shown. The wallet and settlement readers share one strict test of "success"
 * and one lookup of the server's message, and differ in what they return once the test is passed.
 * The trade import goes its own way, because it has to judge the HTTP status first and may have to
 * parse a text body before it can look at any field. No state is kept between calls.
 */
#include "features/user_activity/data/activity_reply_reader.h"

#include "core/utils/api_json_helpers.h"
#include "features/orders/domain/book_json.h"

#include <QJsonDocument>

namespace brakenvale {

namespace {

// The comparison is with the JSON boolean true, so a "success" of 1, the text "true" or a missing
// key all count as not succeeded.
bool replySucceeded(const QJsonValue& reply) {
    return reply.isObject() && reply.toObject().value(QLatin1String("success")) == QJsonValue(true);
}

} // namespace

QString activityReplyMessage(const QJsonValue& reply) {
    return reply.isObject() ? ApiJsonHelpers::apiMessage(reply.toObject()).value_or(QString()) : QString();
}

Result<QJsonObject> activityReplyData(const QJsonValue& reply, FailureKind refused, const QString& fetchFailed,
                                      const QString& missingData) {
    if (!replySucceeded(reply)) {
        const QString message = activityReplyMessage(reply);
        return Failure(refused, message.isEmpty() ? fetchFailed : message);
    }
    const QJsonValue data = reply.toObject().value(QLatin1String("data"));
    // A missing "data" reads as undefined and fails this test too, just like null or an array.
    if (!data.isObject())
        return ServerFailure(missingData);
    return data.toObject();
}

Result<QString> activityWriteReply(const QJsonValue& reply, FailureKind refused, const QString& successText,
                                   const QString& failureText) {
    const QString message = activityReplyMessage(reply);
    if (replySucceeded(reply))
        return message.isEmpty() ? successText : message;
    return Failure(refused, message.isEmpty() ? failureText : message);
}

namespace {

Failure tradeImportError(const QString& message) {
    return ServerFailure(QStringLiteral("Exception: ") + message);
}

// The message of a refused import reply: the object's "message", else its "error", else a
// non-blank text body.
QString importReplyError(const QJsonValue& body) {
    if (body.isObject()) {
        const QJsonObject map = body.toObject();
        const QString message = bookjson::textOf(map.value(u"message"));
        if (!message.trimmed().isEmpty())
            return message;
        return bookjson::textOf(map.value(u"error"));
    }
    if (body.isString())
        return body.toString();
    return {};
}

} // namespace

Result<TradeImportResult> tradeImportFromReply(int status, const QJsonValue& reply) {
    // Asked before the status range so that a lost answer keeps its own sentence, without the
    // "Exception: " that tradeImportError puts in front.
    if (std::optional<QString> lost = ApiJsonHelpers::lostAnswer(status, reply))
        return ServerFailure(*lost);
    if (status < 200 || status > 299) {
        QString message = importReplyError(reply);
        if (message.trimmed().isEmpty())
            message = QStringLiteral("Import failed (%1).").arg(status);
        return tradeImportError(message);
    }
    // From here on only `body` is judged. A text of nothing but blanks becomes null and so ends as
    // the success without figures below, while any other text must parse to an object.
    QJsonValue body = reply;
    if (body.isString()) {
        const QString text = body.toString().trimmed();
        if (text.isEmpty())
            body = QJsonValue();
        else {
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
            if (error.error != QJsonParseError::NoError)
                return tradeImportError(error.errorString());
            if (!document.isObject())
                return tradeImportError(QStringLiteral("Trade import reply is not an object."));
            body = QJsonValue(document.object());
        }
    }
    if (body.isUndefined() || body.isNull()) {
        TradeImportResult fixed;
        fixed.message = QStringLiteral("Trades imported successfully.");
        return fixed;
    }
    if (!body.isObject())
        return tradeImportError(QStringLiteral("Trade import reply is not an object."));
    const QJsonObject root = body.toObject();
    // Only a literal false refuses here, unlike replySucceeded: an object without "success" reads
    // as undefined, which is not equal to false, and goes on to fromReply.
    if (root.value(u"success") == QJsonValue(false)) {
        const QString message = bookjson::textOf(root.value(u"message"));
        return tradeImportError(message.trimmed().isEmpty() ? QStringLiteral("Import failed.") : message);
    }
    return TradeImportResult::fromReply(root);
}

} // namespace brakenvale
