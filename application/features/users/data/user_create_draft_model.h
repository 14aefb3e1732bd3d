#pragma once

#include "core/errors/result.h"
#include "features/users/domain/user_create_draft.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace brakenvale {

// The draft interface's replies read into draft records. A reading that fails gives the reason:
// a `ServerFailure` for the interface's own refusals and malformed envelopes, an
// `UnknownFailure` for a value of the wrong kind.
struct UserCreateDraftSectionModel {
    static UserCreateDraftSection fromJson(const QJsonObject& json);
};

struct UserCreateDraftModel {
    // A draft object; fails only on a "version" that is neither a number nor absent.
    static Result<UserCreateDraft> fromJson(const QJsonObject& json);
    // A number's integer part, or a text parsed as a decimal integer; only above 0 counts.
    static std::optional<qint64> positiveInt(const QJsonValue& value);
};

// "message" in its text form, trimmed, when not empty; else "error" the same way; else none.
std::optional<QString> userCreateDraftErrorMessage(const QJsonObject& body);

// The draft of a successful reply: data["draft"] (or data itself), the created ids merged from
// data and the root's user objects, and the root's message added to the issues of a draft that
// is not valid.
Result<UserCreateDraft> parseUserCreateDraftData(const QJsonObject& root);

// The same draft and the import's "saved_count".
Result<SpreadSettingsImportResult> parseSpreadSettingsImportResponse(const QJsonObject& root);

// The envelope check of every draft call: the root object of a successful reply, else the
// server's message or the fallback (with the status in parentheses outside 2xx).
Result<QJsonObject> userCreateDraftReplyRoot(int status, const QJsonValue& body, const QString& fallback);

} // namespace brakenvale
