/*
 * Checks what users type into login, password, email and user creation fields. The password and
 * login checks test for an empty value first, then for whitespace, then for length where there is
 * a limit, and return at the first problem, so a field shows one message at a time. The form check
 * chains the field checks in the same manner. Apart from patterns that are built once and reused,
 * no state is kept.
 */
#include "core/utils/validators.h"

#include <QRegularExpression>

namespace brakenvale {

namespace {

// The Unicode option makes `\s` cover blanks beyond ASCII, such as the no-break space that pasted
// text can carry.
bool hasWhitespace(const QString& value) {
    static const QRegularExpression blank(QStringLiteral(R"(\s)"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    return blank.match(value).hasMatch();
}

QString spacesMessage() { return QStringLiteral("Spaces are not allowed"); }

QString maxMessage() { return QStringLiteral("Password must be at most 10 characters"); }

} // namespace

// An absent value and an empty one get the same message. A single blank is not empty, so it gets
// the spaces message. No length is checked.
std::optional<QString> Validators::validateLoginCredentialField(const std::optional<QString>& value,
                                                                const QString& requiredMessage) {
    if (!value || value->isEmpty())
        return requiredMessage;
    if (hasWhitespace(*value))
        return spacesMessage();
    return std::nullopt;
}

// Accepts 4 to 10 characters, both ends included. "a b" is reported for its space and not for
// being too short, because whitespace is tested first. The size counts UTF-16 units, so a
// character outside the basic plane counts as two.
std::optional<QString> Validators::validateChangePasswordField(const QString& value,
                                                               const QString& requiredMessage) {
    if (value.isEmpty())
        return requiredMessage;
    if (hasWhitespace(value))
        return spacesMessage();
    if (value.size() < 4)
        return QStringLiteral("Password must be at least 4 characters");
    if (value.size() > 10)
        return maxMessage();
    return std::nullopt;
}

// Has no minimum length, unlike the check for a new password, and a higher maximum.
std::optional<QString> Validators::validateChangePasswordCurrentField(const QString& value,
                                                                      const QString& requiredMessage) {
    if (value.isEmpty())
        return requiredMessage;
    if (hasWhitespace(value))
        return spacesMessage();
    // Users are created with passwords of up to 20 characters; each of them must be able to
    // give its current one.
    if (value.size() > 20)
        return QStringLiteral("Password must be at most 20 characters");
    return std::nullopt;
}

// The first failing field decides the message: current, new, then confirmation. With
// `requireOldPassword` false, `current` is not looked at, so it may hold anything.
std::optional<QString> Validators::validateChangePasswordForm(const QString& current,
                                                              const QString& newPassword,
                                                              const QString& confirmation,
                                                              bool requireOldPassword) {
    if (requireOldPassword) {
        if (auto message = validateChangePasswordCurrentField(
                current, QStringLiteral("Please enter current password")))
            return message;
    }
    if (auto message =
            validateChangePasswordField(newPassword, QStringLiteral("Please enter new password")))
        return message;
    if (auto message =
            validateChangePasswordField(confirmation, QStringLiteral("Please confirm password")))
        return message;
    // Reached only when both passwords pass on their own: new "abcd" with confirmation "abc"
    // reports the minimum length and not a mismatch.
    if (newPassword != confirmation)
        return QStringLiteral("Passwords do not match");
    return std::nullopt;
}

std::optional<QString> Validators::validateEmail(const QString& value) {
    if (value.isEmpty())
        return QStringLiteral("Email is required");
    if (!isValidEmail(value))
        return QStringLiteral("Please enter a valid email address");
    return std::nullopt;
}

bool Validators::isValidEmail(const QString& value) {
    // PCRE2 refuses a range ending in an escape ("[\w-\.]"); the hyphen goes last instead.
    static const QRegularExpression pattern(QStringLiteral(R"(^[\w.-]+@([\w-]+\.)+[\w-]{2,4}$)"));
    return pattern.match(value).hasMatch();
}

// Length is measured after trimming, so the caller must trim before storing the name if it is to
// match what was checked. "12345" is refused, "a1" and "john smith" pass. The minimum of 1 is what
// refuses an empty name, since `isDigitsOnly` is false for it.
bool Validators::isValidUserCreationUsername(const QString& value) {
    const QString trimmed = value.trimmed();
    return trimmed.size() >= 1 && trimmed.size() <= 20 && !isDigitsOnly(trimmed);
}

bool Validators::isDigitsOnly(const QString& value) {
    static const QRegularExpression digitsOnlyRegex(QStringLiteral(R"(^\d+$)"));
    return digitsOnlyRegex.match(value).hasMatch();
}

// ASCII letters and digits only, so "é" and "_" are refused; an empty text is false as well.
bool Validators::isAlphanumeric(const QString& value) {
    static const QRegularExpression alphanumericRegex(QStringLiteral("^[a-zA-Z0-9]+$"));
    return alphanumericRegex.match(value).hasMatch();
}

} // namespace brakenvale
