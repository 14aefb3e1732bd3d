#pragma once

#include "core/errors/result.h"
#include "core/state/bloc.h"
#include "features/auth/domain/change_password_use_case.h"

#include <QCoroTask>

#include <memory>
#include <variant>

namespace brakenvale {

struct ChangePasswordInitial {
    bool operator==(const ChangePasswordInitial&) const = default;
};
struct ChangePasswordSubmitting {
    bool operator==(const ChangePasswordSubmitting&) const = default;
};
struct ChangePasswordSuccess {
    QString message{};
    bool operator==(const ChangePasswordSuccess&) const = default;
};
struct ChangePasswordFailure {
    QString message{};
    bool operator==(const ChangePasswordFailure&) const = default;
};
using ChangePasswordState =
    std::variant<ChangePasswordInitial, ChangePasswordSubmitting, ChangePasswordSuccess, ChangePasswordFailure>;

struct SubmitChangePasswordEvent {
    ChangePasswordParams params{};
};
struct ResetChangePasswordEvent {};

// One per page or dialog that changes a password.
class ChangePasswordBloc : public Bloc<ChangePasswordState, SubmitChangePasswordEvent, ResetChangePasswordEvent> {
    Q_OBJECT
public:
    explicit ChangePasswordBloc(std::shared_ptr<ChangePasswordUseCase> useCase, QObject* parent = nullptr);

private:
    QCoro::Task<> onSubmit(ChangePasswordParams params, Emitter<ChangePasswordState> emit);

    std::shared_ptr<ChangePasswordUseCase> m_useCase;
};

} // namespace brakenvale
