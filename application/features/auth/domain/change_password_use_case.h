#pragma once

#include "core/errors/result.h"
#include "features/auth/domain/change_password_repository.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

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

} // namespace brakenvale
