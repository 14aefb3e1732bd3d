#pragma once

#include "core/errors/result.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>

namespace brakenvale {

// The session part of a sign-in, one-time-code or demo reply.
struct LoginData {
    QString accessToken{};
    std::optional<QString> expiresAt{};
    std::optional<QString> accessExpiresAt{};
    QString refreshToken{};
    std::optional<QString> refreshExpiresAt{};
    QString role{};
    qint64 userId = 0;
    std::optional<qint64> profileId{};
    QString username{};
    bool mustChangePassword = false;
    QString passwordType{};

    // Fails with "Login response missing access or refresh token" when either token is empty.
    static Result<LoginData> fromJson(const QJsonObject& map);
    QJsonObject toJson() const;

    // `expiresAt` trimmed when not empty, else `accessExpiresAt` trimmed, else empty.
    QString accessTokenExpiresAt() const;
    bool isInvestor() const { return passwordType.trimmed().toLower() == QLatin1String("investor"); }
};

// The reply of sign-in, of the one-time code and of the demo sign-in.
struct LoginResponse {
    bool success = false;
    QString message{};
    LoginData data{};

    // Fails with "Login response missing data object" when "data" is not an object, else as
    // LoginData::fromJson does.
    static Result<LoginResponse> fromJson(const QJsonObject& map);
    QJsonObject toJson() const;
};

// The server's request for a one-time code.
struct LoginMfaChallenge {
    QString mfaToken{};
    QString username{};

    // Only for "data"."mfa_required" the boolean true with a non-empty "mfa_token".
    static std::optional<LoginMfaChallenge> fromLoginResponse(const QJsonObject& reply);
};

// What a sign-in answered, read: the session it opens, or the server's request for a one-time code.
using SignInReply = std::variant<LoginData, LoginMfaChallenge>;

// The lenient boolean of the wire records of sign-in (true, 1, "true", "1", "yes" in any case;
// false for everything else); their lenient integer is lenientWholeNumberFromJson.
bool lenientLoginBool(const QJsonValue& value);

} // namespace brakenvale
