#include "core/network/token_refresh_reply_reader.h"

#include "core/utils/checked_number.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QStringList>

namespace brakenvale {

namespace {

QString trimmedText(const QJsonValue& value) {
    return value.isString() ? value.toString().trimmed() : QString();
}

// A whole number from a number or a text that parses as one.
std::optional<qint64> wholeNumber(const QJsonValue& value) {
    if (value.isDouble())
        return checkedRoundedNumber(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

std::optional<qint64> wholeClaimNumber(const QJsonValue& value) {
    return value.isDouble() ? checkedRoundedNumber(value.toDouble()) : std::nullopt;
}

// A claim as text: a text trimmed, a number in its whole form; anything else none.
QString claimText(const QJsonValue& value) {
    if (value.isString())
        return value.toString().trimmed();
    if (const std::optional<qint64> whole = wholeClaimNumber(value))
        return QString::number(*whole);
    return QString();
}

void readIdentity(const QJsonObject& data, AuthTokenValues& values) {
    values.refreshExpiresAt = trimmedText(data.value(QStringLiteral("refresh_expires_at")));
    values.role = trimmedText(data.value(QStringLiteral("role")));
    values.userId = wholeNumber(data.value(QStringLiteral("user_id")));
    values.profileId = wholeNumber(data.value(QStringLiteral("profile_id")));
    values.userName = trimmedText(data.value(QStringLiteral("username")));
}

} // namespace

TokenRefreshReply readTokenRefreshReply(const QJsonObject& reply) {
    TokenRefreshReply read;
    const QJsonValue success = reply.value(QStringLiteral("success"));
    read.success =
        (success.isBool() && success.toBool()) || (success.isString() && success.toString() == QLatin1String("true"));
    if (const QJsonValue data = reply.value(QStringLiteral("data")); data.isObject())
        read.data = data.toObject();
    read.message = trimmedText(reply.value(QStringLiteral("message")));
    return read;
}

std::optional<AuthTokenValues> readFullTokenReply(const QJsonObject& data, QString* error) {
    AuthTokenValues values;
    values.accessToken = trimmedText(data.value(QStringLiteral("access_token")));
    values.refreshToken = trimmedText(data.value(QStringLiteral("refresh_token")));
    if (values.accessToken.isEmpty()) {
        *error = QStringLiteral("missing access_token");
        return std::nullopt;
    }
    if (values.refreshToken.isEmpty()) {
        *error = QStringLiteral("missing refresh_token");
        return std::nullopt;
    }
    const QString expiresAt = trimmedText(data.value(QStringLiteral("expires_at")));
    values.accessExpiresAt =
        expiresAt.isEmpty() ? trimmedText(data.value(QStringLiteral("access_expires_at"))) : expiresAt;
    readIdentity(data, values);
    return values;
}

AuthTokenValues readPartialTokenReply(const QJsonObject& data) {
    AuthTokenValues values;
    values.accessToken = trimmedText(data.value(QStringLiteral("access_token")));
    values.refreshToken = trimmedText(data.value(QStringLiteral("refresh_token")));
    values.accessExpiresAt = data.contains(QStringLiteral("access_expires_at"))
                                 ? trimmedText(data.value(QStringLiteral("access_expires_at")))
                                 : trimmedText(data.value(QStringLiteral("expires_at")));
    readIdentity(data, values);
    return values;
}

std::optional<QJsonObject> tokenClaims(const QString& token) {
    const QStringList parts = token.split(u'.');
    if (parts.size() != 3)
        return std::nullopt;
    QByteArray middle = parts[1].toLatin1();
    while (middle.size() % 4 != 0)
        middle.append('=');
    const auto decoded =
        QByteArray::fromBase64Encoding(middle, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

TokenClaimValues readTokenClaims(const QJsonObject& claims) {
    TokenClaimValues values;
    values.expiresAt = wholeClaimNumber(claims.value(QStringLiteral("exp")));
    values.issuedAt = wholeClaimNumber(claims.value(QStringLiteral("iat")));
    values.subject = claimText(claims.value(QStringLiteral("sub")));
    values.profileId = claimText(claims.value(QStringLiteral("profile_id")));
    values.role = trimmedText(claims.value(QStringLiteral("role")));
    return values;
}

} // namespace brakenvale
