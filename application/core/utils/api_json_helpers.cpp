/*
 * Picks messages, error codes, success flags and data out of decoded replies. Message text goes
 * through trimmedMessage, so blank words count as absent, and a missing field or an unexpected
 * shape gives an empty result instead of an error. asMap is the exception: it throws, with the
 * wording built by notAnObjectText and typeName. No state is kept, so the methods can be called in
 * any order.
 */
#include "core/utils/api_json_helpers.h"

#include "core/errors/app_exception.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"
#include "core/utils/lost_answer_words.h"

namespace brakenvale {

namespace {

// A text of blanks alone gives none, just as null and undefined do, so a caller can move on to its
// next source.
std::optional<QString> trimmedMessage(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    const QString text = stringIdFromJson(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

QString ApiJsonHelpers::typeName(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return QStringLiteral("string");
    case QJsonValue::Array:
        return QStringLiteral("array");
    case QJsonValue::Object:
        return QStringLiteral("object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("undefined");
}

QJsonObject ApiJsonHelpers::asMap(const QJsonValue& value) {
    if (value.isObject())
        return value.toObject();
    throw FormatException(notAnObjectText(value));
}

QString ApiJsonHelpers::notAnObjectText(const QJsonValue& value) {
    return QStringLiteral("API must return a JSON object (got ") + typeName(value) + QStringLiteral(").");
}

std::optional<QString> ApiJsonHelpers::apiMessage(const QJsonObject& map) {
    if (auto message = trimmedMessage(map.value(QLatin1String("message"))))
        return message;
    const QJsonValue error = map.value(QLatin1String("error"));
    // An "error" object settles the answer: without a usable "message" inside it the result is
    // none, and the lost-answer test below is not reached.
    if (error.isObject())
        return trimmedMessage(error.toObject().value(QLatin1String("message")));
    // The request layer tells a lost answer as {"error": "<text>"}: whole sentences saying what
    // became of the request, unlike a transport's own words ("timeout"), which callers word.
    if (std::optional<QString> text = trimmedMessage(error); text && lost_answer::isLostAnswerMessage(*text))
        return text;
    return std::nullopt;
}

std::optional<qint64> ApiJsonHelpers::apiErrorCode(const QJsonObject& map) {
    const QJsonValue error = map.value(QLatin1String("error"));
    if (!error.isObject())
        return std::nullopt;
    const QJsonValue code = error.toObject().value(QLatin1String("code"));
    // 12.7 gives 12; a number beyond the range of qint64 gives none.
    if (code.isDouble())
        return checkedWholeNumber(code.toDouble());
    if (code.isNull() || code.isUndefined())
        return std::nullopt;
    // toLongLong returns 0 on failure, so `ok` is what tells a real code 0 from an unreadable
    // text: " 42 " gives 42, "4.5" gives none.
    bool ok = false;
    const qint64 parsed = stringIdFromJson(code).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return parsed;
}

std::optional<QString> ApiJsonHelpers::lostAnswer(int status, const QJsonValue& body) {
    if (status != 0 || !body.isObject())
        return std::nullopt;
    const QJsonValue error = body.toObject().value(QLatin1String("error"));
    // The text is tested and returned untrimmed here, whereas apiMessage trims it first.
    if (!error.isString() || !lost_answer::isLostAnswerMessage(error.toString()))
        return std::nullopt;
    return error.toString();
}

QString ApiJsonHelpers::messageOr(const QJsonValue& body, const QString& fallback) {
    if (body.isObject())
        if (std::optional<QString> message = apiMessage(body.toObject()))
            return *message;
    return fallback;
}

// A missing "success" reads as undefined and equals neither bool, so succeeded and refused can
// both be false for one body; the text "true" and the number 1 do not match either.
bool ApiJsonHelpers::succeeded(const QJsonValue& body) {
    return body.isObject() && body.toObject().value(QLatin1String("success")) == QJsonValue(true);
}

bool ApiJsonHelpers::refused(const QJsonValue& body) {
    return body.isObject() && body.toObject().value(QLatin1String("success")) == QJsonValue(false);
}

// Undefined also stands for an object without "data"; a "data" that is null stays null.
QJsonValue ApiJsonHelpers::dataOf(const QJsonValue& body) {
    return body.isObject() ? body.toObject().value(QLatin1String("data")) : QJsonValue(QJsonValue::Undefined);
}

} // namespace brakenvale
