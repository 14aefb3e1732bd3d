#include "features/auth/presentation/change_password_bloc.h"

namespace brakenvale {

ChangePasswordBloc::ChangePasswordBloc(std::shared_ptr<ChangePasswordUseCase> useCase, QObject* parent)
    : Bloc(ChangePasswordState{}, parent), m_useCase(std::move(useCase)) {
    on<SubmitChangePasswordEvent>([this](SubmitChangePasswordEvent event, Emitter<ChangePasswordState> emit) {
        return onSubmit(std::move(event.params), std::move(emit));
    });
    on<ResetChangePasswordEvent>(
        [](ResetChangePasswordEvent, Emitter<ChangePasswordState> emit) { emit(ChangePasswordState{}); });
}

QCoro::Task<> ChangePasswordBloc::onSubmit(ChangePasswordParams params, Emitter<ChangePasswordState> emit) {
    emit(ChangePasswordState{.status = LoadStatus::loading});
    std::shared_ptr<ChangePasswordUseCase> useCase = m_useCase;
    const Result<QString> result = co_await (*useCase)(std::move(params));
    if (!emit.isActive())
        co_return;
    if (result.isOk())
        emit(ChangePasswordState{.status = LoadStatus::loaded, .successMessage = result.value()});
    else
        emit(ChangePasswordState{.status = LoadStatus::failure, .errorMessage = result.failure().message()});
}

} // namespace brakenvale
