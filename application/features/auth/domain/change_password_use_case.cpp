#include "features/auth/domain/change_password_use_case.h"

#include "core/utils/validators.h"

namespace brakenvale {

std::optional<QString> ChangePasswordUseCase::validate(const ChangePasswordParams& params) {
    const bool admin = params.isAdminChange();
    const bool blank = params.newPassword.trimmed().isEmpty() || params.confirmPassword.trimmed().isEmpty() ||
                       (!admin && params.currentPassword.trimmed().isEmpty());
    if (blank)
        return QStringLiteral("Please fill all password fields.");
    if (params.newPassword.trimmed() != params.confirmPassword.trimmed())
        return QStringLiteral("New password and confirm password do not match.");
    if (!admin) {
        if (auto message = Validators::validateChangePasswordCurrentField(
                params.currentPassword, QStringLiteral("Please enter current password.")))
            return message;
    }
    if (auto message =
            Validators::validateChangePasswordField(params.newPassword, QStringLiteral("Please enter new password.")))
        return message;
    if (admin && (!params.reason || params.reason->trimmed().isEmpty()))
        return QStringLiteral("Reason is required to change password.");
    return std::nullopt;
}

QCoro::Task<Result<QString>> ChangePasswordUseCase::operator()(ChangePasswordParams params) {
    if (const std::optional<QString> message = validate(params))
        co_return Result<QString>(ValidationFailure(*message));
    std::shared_ptr<ChangePasswordRepository> repository = m_repository;
    if (params.isAdminChange()) {
        Result<QString> result = co_await repository->changePasswordForUser(
            params.confirmPassword.trimmed(), params.newPassword.trimmed(), params.passwordType,
            params.reason->trimmed(), params.authId->trimmed());
        co_return result;
    }
    Result<QString> result =
        co_await repository->changePassword(params.confirmPassword.trimmed(), params.newPassword.trimmed(),
                                            params.currentPassword.trimmed(), params.passwordType);
    co_return result;
}

} // namespace brakenvale
