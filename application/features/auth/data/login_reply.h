#pragma once

#include "core/errors/api_parser.h"
#include "core/errors/result.h"
#include "features/auth/domain/login_response.h"
#include "features/auth/domain/server_data.h"

#include <QJsonValue>
#include <QString>

#include <optional>

namespace brakenvale {

// The rules that turn a sign-in family reply into a classified result and a failure body into
// a message for the sign-in pages, and the readers that turn a classified reply into the
// record the sign-in asked for or a failure in the words the sign-in shows: a refusal (or no
// answer) is a ServerFailure, a reply that cannot be read an UnknownFailure. None of them raises.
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

    // The message to show of a result that is not a success: its message, else its exception,
    // else failureMessage of its body.
    static std::optional<QString> messageToShow(const ApiParser<QJsonValue>& result);
    // "Something Went Wrong." (in any of its spellings) gets a diagnostic line with the
    // result's kind, error text and body, tokens masked, at most 900 characters; any other
    // message is kept as it is.
    static QString withReplyDiagnostic(const QString& message, const ApiParser<QJsonValue>& result);

    // The sign-in page's reading of a sign-in: the session, or the request for a one-time code.
    // A refusal shows messageToShow (else "Something Went Wrong."), a body that is no object
    // failureMessage of it (else the same), a session it cannot read failureMessage of the body
    // (else "Invalid login response from server."), each with the diagnostic line.
    static Result<SignInReply> readSignIn(const ApiParser<QJsonValue>& result);
    // A sign-in that must open a session at once (an account switch, a sign-in only for its
    // token): a refusal fails with messageToShow (else "Something Went Wrong."), a request for a
    // one-time code with "MFA verification required. Please sign in from the login screen." and
    // a session it cannot read with the reader's own words.
    static Result<LoginData> readDirectSignIn(const ApiParser<QJsonValue>& result);
    // The one-time code's reply: a refusal shows messageToShow (else "Something Went Wrong."),
    // a body that is no object "Something Went Wrong." and a session it cannot read the
    // reader's own words.
    static Result<LoginData> readMfaSignIn(const ApiParser<QJsonValue>& result);
    // The demo sign-in's reply: as the sign-in page's, without a diagnostic line and with
    // "Invalid demo login response from server." for a session it cannot read.
    static Result<LoginData> readDemoSignIn(const ApiParser<QJsonValue>& result);

    // The server list's reply: a refusal fails with messageToShow (else "no list in the reply"),
    // a body ServerResponse cannot read with its words.
    static Result<QList<ServerData>> readServerList(const ApiParser<QJsonValue>& result);
};

} // namespace brakenvale
