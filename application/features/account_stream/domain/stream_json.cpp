/*
 * Reads loosely typed JSON values as text, whole numbers or maps, answering with an empty,
 * undefined or missing result where a value does not fit. The blank test, firstText and the text
 * route of wholeOrNone build on textOf, so they share one idea of a value's text. The two
 * whole-number readers differ on fractions: wholeOrNone cuts the number 2.7, strictWholeOf refuses
 * it.
 */
#include "features/account_stream/domain/stream_json.h"

#include "core/utils/checked_number.h"

#include <QJsonDocument>
#include <QLocale>

#include <cmath>
#include <limits>

namespace brakenvale::streamjson {
namespace {

// The limit lies below 2^53, up to which a double holds every integer exactly, so a number that
// passes converts to qint64 without loss.
bool isWholeStreamNumber(double number) {
    return std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 9.0e15;
}

// The whole trimmed text must be a decimal integer within qint64: " 42 " gives 42, while "12.0",
// "1e3" and the empty text give none.
std::optional<qint64> parseStreamWholeText(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

bool isPresent(const QJsonValue& value) {
    return !value.isNull() && !value.isUndefined();
}

QString textOf(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Going through qint64 writes an id such as 1000000 in full digits, where the 'g' format
        // may choose an exponent.
        if (isWholeStreamNumber(number))
            return QString::number(qint64(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

bool isBlank(const QJsonValue& value) {
    if (!isPresent(value))
        return true;
    if (value.isDouble() || value.isBool())
        return false;
    // An empty map or list is not blank, since its text is "{}" or "[]".
    return textOf(value).trimmed().isEmpty();
}

// Stops at an empty text, where firstText moves on: for a = "" and b = "x", this gives "" and
// firstText gives "x".
QJsonValue firstPresent(const QJsonObject& map, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QJsonValue value = map.value(QLatin1String(key));
        if (isPresent(value))
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

QString firstText(const QJsonObject& map, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QString text = textOf(map.value(QLatin1String(key))).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return {};
}

std::optional<qint64> wholeOrNone(const QJsonValue& value) {
    if (!isPresent(value))
        return std::nullopt;
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Written as a negated comparison so that NaN, for which every comparison is false, is
        // refused as well.
        if (!(std::fabs(number) <= 9.0e15))
            return std::nullopt;
        return checkedWholeNumber(number);
    }
    if (value.isObject() || value.isArray())
        return std::nullopt;
    // A truth value arrives here as "true" or "false" and gives none; so does the text "2.7",
    // although the number 2.7 is accepted.
    return parseStreamWholeText(textOf(value));
}

qint64 wholeOf(const QJsonValue& value) {
    // Zero stands for both a real 0 and an unreadable value; use wholeOrNone where the two must be
    // told apart.
    return wholeOrNone(value).value_or(0);
}

std::optional<qint64> strictWholeOf(const QJsonValue& value) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (!isWholeStreamNumber(number))
            return std::nullopt;
        return qint64(number);
    }
    if (value.isString())
        return parseStreamWholeText(value.toString());
    return std::nullopt;
}

QJsonObject mapOf(const QJsonValue& value) {
    return value.isObject() ? value.toObject() : QJsonObject();
}

QJsonObject mapOrJsonTextOf(const QJsonValue& value) {
    if (value.isObject())
        return value.toObject();
    if (!value.isString())
        return {};
    // The brace test turns away plain words and JSON lists before the parser is run.
    const QString text = value.toString().trimmed();
    if (!text.startsWith(u'{') || !text.endsWith(u'}'))
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return document.object();
}

} // namespace brakenvale::streamjson
