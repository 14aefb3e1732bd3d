#pragma once

#include "core/errors/api_parser.h"

#include <QJsonValue>
#include <QString>

#include <optional>

namespace brakenvale {

// The rules that turn a sign-in family reply into a classified result and a failure body into
// a message for the sign-in pages.
class LoginReply {
public:
    // Which call answered: the sign-in reports "Login failed (HTTP <s>)." and keeps the status in
    // the failure data; the one-time code and the demo sign-in fall back to "Something Went
    // Wrong." and keep the body as it came.
    enum class Call { login, mfaOrDemo };

    static ApiParser<QJsonValue> classify(Call call, int status, const QJsonValue& body);

    // The message of a failure body: an object's "message", "detail" or "error" (else the HTTP
    // text of its "_httpStatus"); a text without a leading "Internal error:"; nothing for an
    // empty text or "Unauthorized"; the transport's unknown-failure text as a sentence about
    // the login server.
    static std::optional<QString> failureMessage(const QJsonValue& body);

    // Whether the body carries no reply at all.
    static bool isEmptyBody(const QJsonValue& body);
};

} // namespace brakenvale
