/*
 * Runs a password change and reports it as loading, then loaded or failure; a reset returns to the
 * initial state. Each step emits a freshly built state, not a copy of the last one, so a message
 * from an earlier submission never lingers.
 */
#include "features/auth/presentation/change_password_bloc.h"

#include "core/network/acting_form.h"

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
    // The coroutine keeps its own reference, so the use case outlives the wait even if this object
    // is destroyed meanwhile.
    std::shared_ptr<ChangePasswordUseCase> useCase = m_useCase;
    const Result<QString> result = co_await (*useCase)(std::move(params));
    // The emitter may have gone inactive during the wait; the answer is then dropped, and neither
    // the emitter nor any member is used after that.
    if (!emit.isActive())
        co_return;
    if (result.isOk()) {
        // Submitted again after an outcome not known, the answer is the earlier press's change.
        const bool earlier = ActingForm::answeredEarlierPress(emit.form());
        emit(ChangePasswordState{.status = LoadStatus::loaded,
                                 .successMessage = ActingForm::toldOfAnswer(earlier, result.value(),
                                                                            QStringLiteral("changed this password")),
                                 .byEarlierPress = earlier});
    } else
        emit(ChangePasswordState{.status = LoadStatus::failure, .errorMessage = result.failure().message()});
}

} // namespace brakenvale
