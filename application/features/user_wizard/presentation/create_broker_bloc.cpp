/*
 * Takes the broker form from a press to an outcome. A submit is checked by `validate`, marked as
 * submitting, awaited through `CreateBroker`, and ends in one state that holds either an error or
 * a success message. A reset puts the default state back. The state is read again through the
 * emitter after the wait, and nothing is emitted once that emitter is inactive.
 */
#include "features/user_wizard/presentation/create_broker_bloc.h"

#include "core/errors/api_error_message.h"
#include "core/network/acting_form.h"

namespace brakenvale {

CreateBrokerBloc::CreateBrokerBloc(std::shared_ptr<CreateBroker> createBroker, QObject* parent)
    : Bloc(CreateBrokerState{}, parent), m_createBroker(std::move(createBroker)) {
    on<SubmitCreateBrokerEvent>(
        [this](SubmitCreateBrokerEvent e, Emitter<CreateBrokerState> emit) { return onSubmit(std::move(e), emit); },
        EventRule::droppable);
    on<ResetCreateBrokerEvent>(
        [](ResetCreateBrokerEvent, Emitter<CreateBrokerState> emit) { emit(CreateBrokerState{}); });
}

std::optional<QString> CreateBrokerBloc::validate(const SubmitCreateBrokerEvent& event) {
    if (event.name.trimmed().isEmpty())
        return QStringLiteral("Name can't be empty.");
    if (event.username.trimmed().isEmpty())
        return QStringLiteral("Username can't be empty.");
    if (event.password.isEmpty())
        return QStringLiteral("Password can't be empty.");
    if (event.confirmPassword.isEmpty())
        return QStringLiteral("Confirm password can't be empty.");
    // Passwords are compared as typed, without trimming: "abc" and "abc " do not match.
    if (event.password != event.confirmPassword)
        return QStringLiteral("Password and confirm password do not match.");
    return std::nullopt;
}

QCoro::Task<> CreateBrokerBloc::onSubmit(SubmitCreateBrokerEvent event, Emitter<CreateBrokerState> emit) {
    if (emit.state().isSubmitting)
        co_return;
    if (const std::optional<QString> problem = validate(event)) {
        // A refusal changes only the error; the other fields of the state stay as they were.
        CreateBrokerState refused = emit.state();
        refused.error = problem;
        emit(refused);
        co_return;
    }
    // Starting a request also clears the error and success left by an earlier press.
    emit(CreateBrokerState{true, std::nullopt, false, std::nullopt});
    const QString failed = QStringLiteral("Failed to create broker. Please try again.");
    std::shared_ptr<CreateBroker> createBroker = m_createBroker;
    // Starts as a failure with an empty message, so without a use case the code below still ends
    // the submitting state with an error.
    Result<CreatedBroker> created{UnknownFailure(QString())};
    if (createBroker) {
        // A braced list inside the awaited expression corrupts the heap under GCC 12: named locals.
        CreateBrokerParams params{event.username, event.password, event.name};
        QCoro::Task<Result<CreatedBroker>> request = (*createBroker)(std::move(params));
        created = co_await std::move(request);
    }
    if (!emit.isActive())
        co_return;
    CreateBrokerState next = emit.state();
    next.isSubmitting = false;
    if (created.isFailure()) {
        next.error = ApiErrorMessage::userFacing(created.failure().message(), failed);
    } else {
        next.isSuccess = true;
        // Created again after an outcome not known, the broker is the one the earlier press made.
        next.successMessage =
            ActingForm::toldOfAnswer(emit.form(), created.value().message, QStringLiteral("created this broker"));
    }
    emit(next);
}

} // namespace brakenvale
