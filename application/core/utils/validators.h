#pragma once

#include <QString>

#include <optional>

namespace brakenvale {

// Checks of form fields. `validate...` returns the message to show, none when the value is
// valid; `is...` answers yes or no. Nothing is trimmed unless said.
class Validators {
public:
    static std::optional<QString> validateLoginCredentialField(const std::optional<QString>& value,
                                                               const QString& requiredMessage);
    static std::optional<QString> validateChangePasswordField(const QString& value,
                                                              const QString& requiredMessage);
    static std::optional<QString> validateChangePasswordCurrentField(const QString& value,
                                                                     const QString& requiredMessage);
    static std::optional<QString> validateChangePasswordForm(const QString& current,
                                                             const QString& newPassword,
                                                             const QString& confirmation,
                                                             bool requireOldPassword = true);
    static std::optional<QString> validateEmail(const QString& value);
    static bool isValidEmail(const QString& value);
    static bool isValidUserCreationUsername(const QString& value);
    static bool isDigitsOnly(const QString& value);
    static bool isAlphanumeric(const QString& value);
};

} // namespace brakenvale
