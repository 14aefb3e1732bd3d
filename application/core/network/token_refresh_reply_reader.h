#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brakenvale {

// The tokens and session values of a sign-in or refresh reply.
struct AuthTokenValues {
    QString accessToken{};
    QString refreshToken{};
    QString accessExpiresAt{};
    QString refreshExpiresAt{};
    QString role{};
    std::optional<qint64> userId{};
    std::optional<qint64> profileId{};
    QString userName{};

    bool operator==(const AuthTokenValues&) const = default;
};

// A refresh reply's envelope: "success" true (or the text "true"), "data" when an object, and
// "message" trimmed when a text.
struct TokenRefreshReply {
    bool success = false;
    std::optional<QJsonObject> data{};
    QString message{};
};
TokenRefreshReply readTokenRefreshReply(const QJsonObject& reply);

// A refresh reply's "data" read as a sign-in reply: non-empty access and refresh tokens are
// required (none otherwise, with `error` naming the one missing). The access expiry is
// "expires_at", else "access_expires_at"; texts are trimmed, the ids whole numbers or texts of one.
std::optional<AuthTokenValues> readFullTokenReply(const QJsonObject& data, QString* error);
// A refresh reply's "data" as far as it goes: every value it holds, an empty text for one it
// lacks (an empty access token says it holds none). The access expiry is "access_expires_at"
// when the key is there, else "expires_at".
AuthTokenValues readPartialTokenReply(const QJsonObject& data);

// The claims of a JWT: three dot-separated parts, the middle one base64url (padded or not) of a
// JSON object; none for anything else.
std::optional<QJsonObject> tokenClaims(const QString& token);

// What the session takes from a token's claims.
struct TokenClaimValues {
    std::optional<qint64> expiresAt{}; // "exp", whole seconds since 1970 UTC, when a number
    std::optional<qint64> issuedAt{};  // "iat", likewise
    QString subject{};                 // "sub": a text trimmed, a number in its whole form
    QString profileId{};               // "profile_id", as "sub"
    QString role{};                    // "role" trimmed, when a text
};
TokenClaimValues readTokenClaims(const QJsonObject& claims);

} // namespace brakenvale
