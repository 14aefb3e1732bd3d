#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace brakenvale {

// Readers of the server's reply envelope: {"success", "message", "error": {"message", "code"},
// "data"}.
class ApiJsonHelpers {
public:
    // The value as an object; anything else raises FormatException with notAnObjectText.
    static QJsonObject asMap(const QJsonValue& value);
    // "message", trimmed, when present and not empty; else the "error" object's "message" the
    // same way, or "error" itself when it is the request layer's account of a lost answer
    // (`lost_answer`); else none.
    static std::optional<QString> apiMessage(const QJsonObject& map);
    // The "error" object's "code" as a whole number: a number cut to its whole part, a text
    // parsed; none when absent, unparsable or when "error" is not an object.
    static std::optional<qint64> apiErrorCode(const QJsonObject& map);
    // The JSON type's name as used in messages ("object", "array", "string", ...).
    static QString typeName(const QJsonValue& value);
    // What a reply that is not an object reads as: "API must return a JSON object (got <type>).".
    static QString notAnObjectText(const QJsonValue& value);
    // The request layer's account of an acting request whose answer was lost (`lost_answer`): a
    // reply of status 0 whose "error" is those words. A reader passes it on as it is, before any
    // words of its own for a failed request; none for any other reply.
    static std::optional<QString> lostAnswer(int status, const QJsonValue& body);
    // A body's message as apiMessage reads it (a body that is no object has none), else `fallback`.
    static QString messageOr(const QJsonValue& body, const QString& fallback);
    // A body that is an object whose "success" is exactly true, or exactly false.
    static bool succeeded(const QJsonValue& body);
    static bool refused(const QJsonValue& body);
    // The "data" of a body that is an object; undefined otherwise.
    static QJsonValue dataOf(const QJsonValue& body);
};

} // namespace brakenvale
