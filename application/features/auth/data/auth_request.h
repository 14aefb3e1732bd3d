#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brakenvale {

// The request bodies of the authentication calls, keys in the server's order.
class AuthRequest {
public:
    static QJsonObject login(const QString& deviceId, const QString& password, qint64 serverId,
                             const QString& userName);
    static QJsonObject loginMfa(const QString& code, const QString& challengeToken);
    static QJsonObject demo(const QString& deviceId, const QString& location);
    static QJsonObject changePassword(const QString& confirmPassword, const QString& newPassword,
                                      const QString& currentPassword, const std::optional<QString>& passwordType);
    static QJsonObject changePasswordForUser(const QString& confirmPassword, const QString& newPassword,
                                             const std::optional<QString>& passwordType, const QString& reason,
                                             const QString& userId);
};

} // namespace brakenvale
