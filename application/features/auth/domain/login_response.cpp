#include "features/auth/domain/login_response.h"

#include "core/utils/json_readers.h"

#include <cmath>

namespace brakenvale {
namespace {

std::optional<QString> optionalText(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return jsonScalarText(value);
}

QJsonValue orNull(const std::optional<QString>& value) { return value ? QJsonValue(*value) : QJsonValue::Null; }

} // namespace

bool lenientLoginBool(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() == 1;
    if (value.isString()) {
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes");
    }
    return false;
}

Result<LoginData> LoginData::fromJson(const QJsonObject& map) {
    LoginData out;
    out.accessToken = jsonScalarText(map.value(QLatin1String("access_token"))).trimmed();
    out.expiresAt = optionalText(map.value(QLatin1String("expires_at")));
    out.accessExpiresAt = optionalText(map.value(QLatin1String("access_expires_at")));
    out.refreshToken = jsonScalarText(map.value(QLatin1String("refresh_token"))).trimmed();
    out.refreshExpiresAt = optionalText(map.value(QLatin1String("refresh_expires_at")));
    out.role = jsonScalarText(map.value(QLatin1String("role")));
    out.userId = lenientWholeNumberFromJson(map.value(QLatin1String("user_id"))).value_or(0);
    out.profileId = lenientWholeNumberFromJson(map.value(QLatin1String("profile_id")));
    out.username = jsonScalarText(map.value(QLatin1String("username")));
    out.mustChangePassword = lenientLoginBool(map.value(QLatin1String("must_change_password")));
    out.passwordType = jsonScalarText(map.value(QLatin1String("password_type")));
    if (out.accessToken.isEmpty() || out.refreshToken.isEmpty())
        return UnknownFailure(QStringLiteral("Login response missing access or refresh token"));
    return out;
}

QJsonObject LoginData::toJson() const {
    QJsonObject out;
    out.insert(QLatin1String("access_token"), accessToken);
    out.insert(QLatin1String("expires_at"), orNull(expiresAt));
    out.insert(QLatin1String("access_expires_at"), orNull(accessExpiresAt));
    out.insert(QLatin1String("refresh_token"), refreshToken);
    out.insert(QLatin1String("refresh_expires_at"), orNull(refreshExpiresAt));
    out.insert(QLatin1String("role"), role);
    out.insert(QLatin1String("user_id"), userId);
    out.insert(QLatin1String("profile_id"), profileId ? QJsonValue(*profileId) : QJsonValue::Null);
    out.insert(QLatin1String("username"), username);
    out.insert(QLatin1String("must_change_password"), mustChangePassword);
    out.insert(QLatin1String("password_type"), passwordType);
    return out;
}

QString LoginData::accessTokenExpiresAt() const {
    const QString primary = expiresAt.value_or(QString()).trimmed();
    if (!primary.isEmpty())
        return primary;
    return accessExpiresAt.value_or(QString()).trimmed();
}

Result<LoginResponse> LoginResponse::fromJson(const QJsonObject& map) {
    const QJsonValue data = map.value(QLatin1String("data"));
    if (!data.isObject())
        return UnknownFailure(QStringLiteral("Login response missing data object"));
    Result<LoginData> session = LoginData::fromJson(data.toObject());
    if (session.isFailure())
        return session.failure();
    LoginResponse out;
    out.success = lenientLoginBool(map.value(QLatin1String("success")));
    out.message = jsonScalarText(map.value(QLatin1String("message")));
    out.data = std::move(session).value();
    return out;
}

QJsonObject LoginResponse::toJson() const {
    QJsonObject out;
    out.insert(QLatin1String("success"), success);
    out.insert(QLatin1String("message"), message);
    out.insert(QLatin1String("data"), data.toJson());
    return out;
}

std::optional<LoginMfaChallenge> LoginMfaChallenge::fromLoginResponse(const QJsonObject& reply) {
    const QJsonValue data = reply.value(QLatin1String("data"));
    if (!data.isObject())
        return std::nullopt;
    const QJsonObject object = data.toObject();
    const QJsonValue required = object.value(QLatin1String("mfa_required"));
    if (!required.isBool() || !required.toBool())
        return std::nullopt;
    const QString token = jsonScalarText(object.value(QLatin1String("mfa_token"))).trimmed();
    if (token.isEmpty())
        return std::nullopt;
    return LoginMfaChallenge{token, jsonScalarText(object.value(QLatin1String("username")))};
}

} // namespace brakenvale
