#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

namespace brakenvale {

// One frame received on a live connection, already decoded: a JSON object, a JSON array, or
// any other text (including text that is not valid JSON). A plain value, so it crosses from the
// socket's worker thread to the UI thread by copy.
struct WsFrame {
    enum class Kind { object, list, text };

    Kind kind = Kind::text;
    QJsonObject object;
    QJsonArray list;
    QString text;

    static WsFrame fromObject(QJsonObject value);
    static WsFrame fromList(QJsonArray value);
    static WsFrame fromText(QString value);
    // Decodes frame text: an object or an array as such, anything else as text.
    static WsFrame decode(const QString& text);

    bool isObject() const { return kind == Kind::object; }
    bool isList() const { return kind == Kind::list; }
    bool isText() const { return kind == Kind::text; }

    bool operator==(const WsFrame&) const = default;
};

} // namespace brakenvale

Q_DECLARE_METATYPE(brakenvale::WsFrame)
