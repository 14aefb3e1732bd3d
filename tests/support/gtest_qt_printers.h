#pragma once

// How GoogleTest prints Qt's text and JSON types and the load status in a failure: as what they
// say, not their bytes. Every test unit reads it (the test targets include it first), so one
// printer serves every binary.

#include "core/state/load_states.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(QStringView text, std::ostream* out) {
    *out << '"' << text.toString().toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toStdString() << '"';
}

inline void PrintTo(const QJsonDocument& document, std::ostream* out) {
    *out << document.toJson(QJsonDocument::Compact).toStdString();
}

inline void PrintTo(const QJsonObject& object, std::ostream* out) {
    PrintTo(QJsonDocument(object), out);
}

inline void PrintTo(const QJsonArray& array, std::ostream* out) {
    PrintTo(QJsonDocument(array), out);
}

inline void PrintTo(const QJsonValue& value, std::ostream* out) {
    if (value.isObject())
        PrintTo(value.toObject(), out);
    else if (value.isArray())
        PrintTo(value.toArray(), out);
    else if (value.isString())
        PrintTo(value.toString(), out);
    else if (value.isUndefined())
        *out << "undefined";
    else
        *out << QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).chopped(1).mid(1).toStdString();
}

namespace brakenvale {

inline void PrintTo(LoadStatus status, std::ostream* out) {
    switch (status) {
    case LoadStatus::initial:
        *out << "LoadStatus::initial";
        return;
    case LoadStatus::loading:
        *out << "LoadStatus::loading";
        return;
    case LoadStatus::loaded:
        *out << "LoadStatus::loaded";
        return;
    case LoadStatus::failure:
        *out << "LoadStatus::failure";
        return;
    }
    *out << "LoadStatus(" << static_cast<int>(status) << ')';
}

} // namespace brakenvale
