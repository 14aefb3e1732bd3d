#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace brakenvale::operations {

// How the Operations writes read a reply's "success": most succeed only when it is exactly the
// boolean true; the message delete fails only when it is exactly the boolean false.
bool successIsExactlyTrue(const QJsonObject& body);
bool successIsNotExactlyFalse(const QJsonObject& body);

// "message" of a reply object when present and not null, as text (not trimmed); empty otherwise.
QString replyMessageText(const QJsonObject& body);

} // namespace brakenvale::operations
