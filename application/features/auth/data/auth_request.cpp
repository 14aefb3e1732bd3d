#include "features/auth/data/auth_request.h"

namespace brakenvale {
namespace {

constexpr auto kDeviceType = "windows";

void insertPasswordType(QJsonObject& body, const std::optional<QString>& passwordType) {
    if (passwordType && !passwordType->isEmpty())
        body.insert(QLatin1String("password_type"), *passwordType);
}

} // namespace

QJsonObject AuthRequest::login(const QString& deviceId, const QString& password, qint64 serverId,
                               const QString& userName) {
    QJsonObject body;
    body.insert(QLatin1String("username"), userName);
    body.insert(QLatin1String("password"), password);
    body.insert(QLatin1String("server_id"), serverId);
    body.insert(QLatin1String("device_id"), deviceId);
    body.insert(QLatin1String("device_type"), QLatin1String(kDeviceType));
    return body;
}

QJsonObject AuthRequest::loginMfa(const QString& code, const QString& challengeToken) {
    QJsonObject body;
    body.insert(QLatin1String("mfa_token"), challengeToken);
    body.insert(QLatin1String("code"), code);
    return body;
}

QJsonObject AuthRequest::demo(const QString& deviceId, const QString& location) {
    QJsonObject body;
    body.insert(QLatin1String("device_id"), deviceId);
    body.insert(QLatin1String("device_type"), QLatin1String(kDeviceType));
    body.insert(QLatin1String("device_location"), location);
    return body;
}

QJsonObject AuthRequest::changePassword(const QString& confirmPassword, const QString& newPassword,
                                        const QString& currentPassword, const std::optional<QString>& passwordType) {
    QJsonObject body;
    body.insert(QLatin1String("current_password"), currentPassword);
    body.insert(QLatin1String("new_password"), newPassword);
    body.insert(QLatin1String("confirm_password"), confirmPassword);
    insertPasswordType(body, passwordType);
    return body;
}

QJsonObject AuthRequest::changePasswordForUser(const QString& confirmPassword, const QString& newPassword,
                                               const std::optional<QString>& passwordType, const QString& reason,
                                               const QString& userId) {
    QJsonObject body;
    bool isNumber = false;
    const qint64 numeric = userId.toLongLong(&isNumber);
    body.insert(QLatin1String("user_id"), isNumber ? QJsonValue(numeric) : QJsonValue(userId));
    body.insert(QLatin1String("new_password"), newPassword);
    body.insert(QLatin1String("confirm_password"), confirmPassword);
    body.insert(QLatin1String("reason"), reason);
    insertPasswordType(body, passwordType);
    return body;
}

} // namespace brakenvale
