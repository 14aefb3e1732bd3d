/*
 * Turns the authenticator dialog's events into repository calls and emits the states the dialog
 * draws. Enrolling and sending a code first mark the state as submitting, then wait for the
 * repository, then emit a result or an error. Other events can be handled during a wait, so each
 * coroutine checks that its emitter is still active after every co_await, and errors are laid over
 * the state current at that moment. Cancelling an enrolment and clearing a message change the
 * state alone and call no repository.
 */
#include "features/auth/presentation/mfa_totp_bloc.h"

#include "core/network/acting_form.h"

#include "features/auth/domain/mfa_totp_repository.h"

namespace brakenvale {
namespace {

// The state a result of work started from `prior` applies to: the current loaded state, or
// `prior` when the state has moved away from loaded meanwhile.
MfaTotpState readyBase(const MfaTotpState& current, const MfaTotpState& prior) {
    if (current.status == LoadStatus::loaded)
        return current;
    return prior;
}

// Clearing the message also resets byEarlierPress, through copyWith.
MfaTotpStateChange submitting() {
    MfaTotpStateChange change;
    change.isSubmitting = true;
    change.clearMessage = true;
    return change;
}

// `clearMessage` must stay unset here: copyWith lets it win over `message`, and the error would be
// lost.
MfaTotpStateChange errorMessage(const QString& message) {
    MfaTotpStateChange change;
    change.isSubmitting = false;
    change.message = message;
    change.messageIsError = true;
    return change;
}

} // namespace

MfaTotpBloc::MfaTotpBloc(std::shared_ptr<MfaTotpRepository> repository, QObject* parent)
    : Bloc(MfaTotpState{}, parent), m_repository(std::move(repository)) {
    on<LoadMfaTotpStatusEvent>([this](LoadMfaTotpStatusEvent, Emit emit) { return load(std::move(emit)); });
    on<StartMfaTotpEnrollEvent>([this](StartMfaTotpEnrollEvent, Emit emit) { return startEnroll(std::move(emit)); });
    // Only the local enrolment is dropped; the repository is not told. Outside the loaded state
    // the event is ignored.
    on<CancelMfaTotpEnrollEvent>([](CancelMfaTotpEnrollEvent, Emit emit) {
        const MfaTotpState current = emit.state();
        if (current.status == LoadStatus::loaded) {
            MfaTotpStateChange change;
            change.clearEnrollment = true;
            change.clearMessage = true;
            emit(current.copyWith(change));
        }
    });
    on<ConfirmMfaTotpEvent>([this](ConfirmMfaTotpEvent e, Emit emit) {
        return submitCode(CodeAction::confirm, std::move(e.code), std::move(emit));
    });
    on<DisableMfaTotpEvent>([this](DisableMfaTotpEvent e, Emit emit) {
        return submitCode(CodeAction::disable, std::move(e.code), std::move(emit));
    });
    on<ClearMfaTotpMessageEvent>([](ClearMfaTotpMessageEvent, Emit emit) {
        const MfaTotpState current = emit.state();
        if (current.status == LoadStatus::loaded) {
            MfaTotpStateChange change;
            change.clearMessage = true;
            emit(current.copyWith(change));
        }
    });
}

// Both outcomes are built from a fresh state, so a reload discards any enrolment or message on
// screen.
QCoro::Task<> MfaTotpBloc::load(Emit emit) {
    emit(MfaTotpState{.status = LoadStatus::loading});
    const Result<bool> status = co_await m_repository->getStatus();
    if (!emit.isActive())
        co_return;
    if (status.isFailure()) {
        emit(MfaTotpState{.status = LoadStatus::failure, .errorMessage = status.failure().message()});
        co_return;
    }
    MfaTotpState ready{.status = LoadStatus::loaded};
    ready.enabled = status.value();
    emit(ready);
}

// From the loaded state the screen stays while the request runs, and a failure becomes a message
// on it. From any other state there is nothing to keep, so the page goes through loading and a
// failure becomes the failure status.
QCoro::Task<> MfaTotpBloc::startEnroll(Emit emit) {
    const MfaTotpState priorState = emit.state();
    const std::optional<MfaTotpState> prior =
        priorState.status == LoadStatus::loaded ? std::optional<MfaTotpState>(priorState) : std::nullopt;
    if (prior)
        emit(prior->copyWith(submitting()));
    else
        emit(MfaTotpState{.status = LoadStatus::loading});

    const Result<MfaTotpEnrollment> enrollment = co_await m_repository->enroll();
    if (!emit.isActive())
        co_return;
    if (enrollment.isFailure()) {
        if (prior)
            emit(readyBase(emit.state(), *prior).copyWith(errorMessage(enrollment.failure().message())));
        else
            emit(MfaTotpState{.status = LoadStatus::failure, .errorMessage = enrollment.failure().message()});
        co_return;
    }
    MfaTotpState next{.status = LoadStatus::loaded};
    if (prior) {
        MfaTotpStateChange done;
        done.isSubmitting = false;
        done.clearMessage = true;
        // Based on the state as it is now, not on the copy taken before the wait, so changes made
        // meanwhile are kept.
        next = readyBase(emit.state(), *prior).copyWith(done);
    }
    // A new enrolment still has to be confirmed with a code, so protection shows as off until
    // then.
    next.enabled = false;
    next.enrollment = enrollment.value();
    // Set up again after an outcome not known, the enrolment is the one the earlier press began.
    next.byEarlierPress = ActingForm::answeredEarlierPress(emit.form());
    emit(next);
}

// Shared by confirm and disable, which differ only in the call made, the value assumed when the
// reload fails and the wording. Two requests run in turn: the action, then a status read. If only
// the second fails, the action still counts as done and no error is shown.
QCoro::Task<> MfaTotpBloc::submitCode(CodeAction action, QString code, Emit emit) {
    const MfaTotpState prior = emit.state();
    // Without a loaded state there is no screen to return to, so the code is dropped unsent.
    if (prior.status != LoadStatus::loaded)
        co_return;
    emit(prior.copyWith(submitting()));

    const bool confirming = action == CodeAction::confirm;
    // A placeholder; one of the two branches below always replaces it.
    Result<QString> done = QString();
    if (confirming)
        done = co_await m_repository->confirm(code);
    else
        done = co_await m_repository->disable(code);
    if (!emit.isActive())
        co_return;
    // Sent again after an outcome not known, the answer is what the earlier press did.
    const bool earlier = done.isOk() && ActingForm::answeredEarlierPress(emit.form());
    if (done.isFailure()) {
        // The enrolment stays, so another code can be entered.
        emit(readyBase(emit.state(), prior).copyWith(errorMessage(done.failure().message())));
        co_return;
    }
    const Result<bool> status = co_await m_repository->getStatus();
    if (!emit.isActive())
        co_return;
    // Started afresh and not copied from `prior`, so the finished enrolment is not carried over.
    MfaTotpState next{.status = LoadStatus::loaded};
    // When the reload fails, the state follows what the action just did.
    next.enabled = status.isOk() ? status.value() : confirming;
    next.message = ActingForm::toldOfAnswer(earlier, done.value(),
                                            confirming ? QStringLiteral("enabled the authenticator")
                                                       : QStringLiteral("disabled the authenticator"));
    next.messageIsError = false;
    next.byEarlierPress = earlier;
    emit(next);
}

} // namespace brakenvale
