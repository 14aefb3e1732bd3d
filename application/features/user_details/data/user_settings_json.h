#pragma once

#include "core/errors/result.h"
#include "core/utils/json_readers.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <type_traits>

namespace brakenvale {

// Readers the settings tabs' records share, beside the lenient flag and list readers of `json_readers.h`.
// A whole number: none for absent or null; an integer as it is, another number cut toward zero,
// anything else read as trimmed text and parsed as an integer (none when that fails).
std::optional<qint64> settingsLenientInt(const QJsonValue& value);
// The value's text form trimmed (a whole number without a fraction); empty for null, lists and
// objects.
QString settingsText(const QJsonValue& value);
// A number's shortest text, without a fraction when whole (2.0 gives "2", 2.5 gives "2.5").
QString settingsNumberText(double value);

// What a settings reply must be: a JSON object whose "success" is exactly true. The failure text
// is the reply's own message (its "message", else its "error" object's), else `fallback`; a body
// that is not an object fails with "FormatException: API must return a JSON object (got <type>).".
struct SettingsReplyCheck {
    std::optional<QJsonObject> root{};
    QString failure{};
};
SettingsReplyCheck checkSettingsReply(const QJsonValue& body, const QString& fallback);
// What `read` makes of a settings reply's root, or the reply's failure as a server failure.
template <class Read>
auto readSettingsReply(const QJsonValue& body, const QString& fallback, Read read)
    -> Result<std::invoke_result_t<Read, const QJsonObject&>> {
    const SettingsReplyCheck checked = checkSettingsReply(body, fallback);
    if (!checked.root)
        return ServerFailure(checked.failure);
    return read(*checked.root);
}

} // namespace brakenvale
