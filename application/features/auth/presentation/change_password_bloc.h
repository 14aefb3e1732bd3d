#pragma once

#include "core/errors/result.h"
#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "features/auth/domain/change_password_use_case.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace brakenvale {

// A submission's state: running is `loading`; `loaded` holds the server's success words (or, for
// an answer given again to an earlier press, that press's) and `failure` the failure's.
struct ChangePasswordState {
    LoadStatus status = LoadStatus::initial;
    std::optional<QString> successMessage{}; // set only with LoadStatus::loaded
    std::optional<QString> errorMessage{};   // set only with LoadStatus::failure
    // The change told was made by an earlier press of the form (the server gave its answer again).
    bool byEarlierPress = false;
    bool operator==(const ChangePasswordState&) const = default;
};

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
