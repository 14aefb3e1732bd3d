#include "core/utils/api_isolate_parser.h"

#include "core/errors/app_exception.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent>

namespace brakenvale {

namespace {

// Bounds of the text without its surrounding white space, found without copying it.
struct Bounds {
    qsizetype first = 0;
    qsizetype last = -1;
    qsizetype size() const { return last - first + 1; }
};

Bounds trimmedBounds(const QString& text) {
    Bounds bounds{0, text.size() - 1};
    while (bounds.first <= bounds.last && text.at(bounds.first).isSpace())
        ++bounds.first;
    while (bounds.last >= bounds.first && text.at(bounds.last).isSpace())
        --bounds.last;
    return bounds;
}

// What the worker hands back: exceptions do not cross the thread, the message does.
struct Decoded {
    QJsonValue value;
    QString error;
};

Decoded decode(const QString& text) {
    const Bounds bounds = trimmedBounds(text);
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QStringView(text).mid(bounds.first, bounds.size()).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return {QJsonValue(), QStringLiteral("Invalid JSON: %1 at offset %2").arg(error.errorString()).arg(error.offset)};
    if (document.isArray())
        return {document.array(), QString()};
    return {document.object(), QString()};
}

QJsonValue valueOrThrow(Decoded decoded) {
    if (!decoded.error.isNull())
        throw FormatException(decoded.error);
    return std::move(decoded.value);
}

} // namespace

bool ApiIsolateParser::looksLikeJson(const QString& text) {
    const Bounds bounds = trimmedBounds(text);
    if (bounds.size() <= 0)
        return false;
    const QChar first = text.at(bounds.first);
    return first == u'{' || first == u'[';
}

bool ApiIsolateParser::decodesInBackground(const QString& text) {
    return looksLikeJson(text) && trimmedBounds(text).size() >= kBackgroundThreshold;
}

QJsonValue ApiIsolateParser::decodeInPlace(const QString& text) { return valueOrThrow(decode(text)); }

QCoro::Task<QJsonValue> ApiIsolateParser::decodeResponseBody(QJsonValue body) {
    if (!body.isString())
        co_return body;
    const QString text = body.toString();
    if (!looksLikeJson(text))
        co_return body;
    if (!decodesInBackground(text))
        co_return decodeInPlace(text);
    // The text is implicitly shared: handing it to the worker copies nothing, and neither side
    // writes to it.
    // Kept in a local: the future must outlive the suspension.
    QFuture<Decoded> future = QtConcurrent::run([text] { return decode(text); });
    co_await qCoro(future).waitForFinished();
    co_return valueOrThrow(future.result());
}

} // namespace brakenvale
