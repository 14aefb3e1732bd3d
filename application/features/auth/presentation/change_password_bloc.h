#pragma once

#include "core/errors/result.h"
#include "core/state/bloc.h"
#include "features/auth/domain/change_password_repository.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <variant>

namespace brakenvale {

// One password change: one's own (current, new, confirmation) or, with `authId`, another
// user's (new, confirmation and a reason).
struct ChangePasswordParams {
    QString currentPassword{};
    QString newPassword{};
    QString confirmPassword{};
    std::optional<QString> authId{};
    std::optional<QString> reason{};
    std::optional<QString> passwordType{}; // "main" or "investor"

    bool isAdminChange() const { return authId && !authId->trimmed().isEmpty(); }
    bool operator==(const ChangePasswordParams&) const = default;
};

// Checks the fields in a fixed order and sends the trimmed values of the form that applies;
// the first failed check ends the call with its message and nothing is sent.
class ChangePasswordUseCase {
public:
    explicit ChangePasswordUseCase(std::shared_ptr<ChangePasswordRepository> repository)
        : m_repository(std::move(repository)) {}

    // The validation failure's message, or none when the parameters may be sent.
    static std::optional<QString> validate(const ChangePasswordParams& params);
    QCoro::Task<Result<QString>> operator()(ChangePasswordParams params);

private:
    std::shared_ptr<ChangePasswordRepository> m_repository;
};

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
