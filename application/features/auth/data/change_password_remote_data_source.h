#pragma once

#include "core/network/api_response.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace brakenvale {

class Api;
class ApiType;

// The password-change request. Both operations answer the server's confirmation message or
// raise ServerException (the reply's message, else "Failed to change password (<status>).");
// a reply body that is not a JSON object raises FormatException.
class ChangePasswordRemoteDataSource {
public:
    virtual ~ChangePasswordRemoteDataSource() = default;

    virtual QCoro::Task<QString> changePassword(QString confirmPassword, QString newPassword, QString currentPassword,
                                                std::optional<QString> passwordType) = 0;
    virtual QCoro::Task<QString> changePasswordForUser(QString confirmPassword, QString newPassword,
                                                       std::optional<QString> passwordType, QString reason,
                                                       QString authId) = 0;
};

// One POST to the change-password endpoint through the request layer, sent so that a 401
// whose refresh fails, or a 410, comes back as an error instead of ending the session: the
// person is in a form and a refused password must not sign them out. Passwords are never logged.
class ChangePasswordRemoteDataSourceImpl final : public ChangePasswordRemoteDataSource {
public:
    ChangePasswordRemoteDataSourceImpl(ApiType& apiType, const Api& api);

    QCoro::Task<QString> changePassword(QString confirmPassword, QString newPassword, QString currentPassword,
                                        std::optional<QString> passwordType) override;
    QCoro::Task<QString> changePasswordForUser(QString confirmPassword, QString newPassword,
                                               std::optional<QString> passwordType, QString reason,
                                               QString authId) override;

    // The confirmation of a reply with `status` (0 when none) whose body decoded to `body`,
    // raising as the operations do.
    static QString readConfirmation(int status, const QJsonValue& body);

private:
    QCoro::Task<QString> post(QJsonValue body);

    ApiType& m_apiType;
    const Api& m_api;
};

} // namespace brakenvale
