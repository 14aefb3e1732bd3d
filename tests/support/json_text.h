#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace brakenvale {

// The object a test's JSON text spells; an empty one when the text is no object (or no JSON).
inline QJsonObject jsonObject(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The object or array a test's JSON text spells, for readers that take either; an empty array
// when the text is neither.
inline QJsonValue jsonValue(const char* text) {
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text));
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

} // namespace brakenvale
