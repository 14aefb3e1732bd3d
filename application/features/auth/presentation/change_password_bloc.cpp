#include "features/auth/presentation/change_password_bloc.h"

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
        if (auto message = Validators::validateChangePasswordCurrentField(params.currentPassword,
                                                                          QStringLiteral("Please enter current password.")))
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
        Result<QString> result =
            co_await repository->changePasswordForUser(params.confirmPassword.trimmed(), params.newPassword.trimmed(),
                                                       params.passwordType, params.reason->trimmed(),
                                                       params.authId->trimmed());
        co_return result;
    }
    Result<QString> result =
        co_await repository->changePassword(params.confirmPassword.trimmed(), params.newPassword.trimmed(),
                                            params.currentPassword.trimmed(), params.passwordType);
    co_return result;
}

ChangePasswordBloc::ChangePasswordBloc(std::shared_ptr<ChangePasswordUseCase> useCase, QObject* parent)
    : Bloc(ChangePasswordInitial{}, parent), m_useCase(std::move(useCase)) {
    on<SubmitChangePasswordEvent>([this](SubmitChangePasswordEvent event, Emitter<ChangePasswordState> emit) {
        return onSubmit(std::move(event.params), std::move(emit));
    });
    on<ResetChangePasswordEvent>(
        [](ResetChangePasswordEvent, Emitter<ChangePasswordState> emit) { emit(ChangePasswordInitial{}); });
}

QCoro::Task<> ChangePasswordBloc::onSubmit(ChangePasswordParams params, Emitter<ChangePasswordState> emit) {
    emit(ChangePasswordSubmitting{});
    std::shared_ptr<ChangePasswordUseCase> useCase = m_useCase;
    const Result<QString> result = co_await (*useCase)(std::move(params));
    if (!emit.isActive())
        co_return;
    if (result.isOk())
        emit(ChangePasswordSuccess{result.value()});
    else
        emit(ChangePasswordFailure{result.failure().message()});
}

} // namespace brakenvale
