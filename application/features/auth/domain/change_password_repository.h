#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace brakenvale {

// The server side of a password change; each answers the confirmation message or a failure.
// A 401 or 410 on these calls never ends the session.
class ChangePasswordRepository {
public:
    virtual ~ChangePasswordRepository() = default;
    virtual QCoro::Task<Result<QString>> changePassword(QString confirmPassword, QString newPassword,
                                                        QString currentPassword,
                                                        std::optional<QString> passwordType) = 0;
    virtual QCoro::Task<Result<QString>> changePasswordForUser(QString confirmPassword, QString newPassword,
                                                               std::optional<QString> passwordType, QString reason,
                                                               QString authId) = 0;
};

} // namespace brakenvale
