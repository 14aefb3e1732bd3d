#pragma once

#include "features/auth/domain/change_password_repository.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace brakenvale {

class Api;
class ApiType;

// The password change, one POST to the change-password endpoint through the request layer, sent
// so that a 401 whose refresh fails, or a 410, comes back as a failure instead of ending the
// session: the person is in a form and a refused password must not sign them out. Both
// operations answer the server's confirmation message or a ServerFailure (the reply's message,
// else "Failed to change password (<status>)."); a reply body that does not decode fails as its
// decoding does. Never raises. Passwords are never logged.
class ChangePasswordRemoteDataSourceImpl final : public ChangePasswordRepository {
public:
    ChangePasswordRemoteDataSourceImpl(ApiType& apiType, const Api& api);

    QCoro::Task<Result<QString>> changePassword(QString confirmPassword, QString newPassword, QString currentPassword,
                                                std::optional<QString> passwordType) override;
    QCoro::Task<Result<QString>> changePasswordForUser(QString confirmPassword, QString newPassword,
                                                       std::optional<QString> passwordType, QString reason,
                                                       QString authId) override;

    // The confirmation of a reply with `status` (0 when none) whose body decoded to `body`.
    static Result<QString> readConfirmation(int status, const QJsonValue& body);

private:
    QCoro::Task<Result<QString>> post(QJsonValue body);

    ApiType& m_apiType;
    const Api& m_api;
};

} // namespace brakenvale
