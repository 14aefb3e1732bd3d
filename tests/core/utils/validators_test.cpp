/*
 * Checks the exact messages and limits of the input validators for passwords, login fields, e-mail
 * addresses and user names. The field and form validators return an optional message, where no
 * message means the input passed, and the isValid functions return a plain bool. Since only the
 * first broken rule is reported, many inputs break two rules at once to fix the order of the
 * checks.
 */
#include "core/utils/validators.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// Turns "no message" into a visible text, so that a pass differs from an empty message and a
// failure prints both sides readably.
std::string text(const std::optional<QString>& message) {
    return message ? message->toStdString() : std::string("<none>");
}

TEST(Validators, PasswordRulesInOrder) {
    const QString required = QStringLiteral("Required!");
    EXPECT_EQ(text(Validators::validateChangePasswordField(QString(), required)), "Required!");
    EXPECT_EQ(text(Validators::validateChangePasswordField(QStringLiteral("abcd"), required)), "<none>");
    EXPECT_EQ(text(Validators::validateChangePasswordField(QStringLiteral("abc"), required)),
              "Password must be at least 4 characters");
    EXPECT_EQ(text(Validators::validateChangePasswordField(QStringLiteral("abcdefghijk"), required)),
              "Password must be at most 10 characters");
    // Three characters are also too short, so this message shows that spaces are looked for before
    // the length. The limits themselves are 4 and 10: "abcd" passes, while 3 and 11 characters
    // fail.
    EXPECT_EQ(text(Validators::validateChangePasswordField(QStringLiteral("a b"), required)),
              "Spaces are not allowed");
    // The current password has no minimum length, unlike a new one.
    EXPECT_EQ(text(Validators::validateChangePasswordCurrentField(QStringLiteral("a"), required)), "<none>");
    // A current password may be as long as a created one (20), no longer.
    EXPECT_EQ(text(Validators::validateChangePasswordCurrentField(QStringLiteral("abcdefghij0123456789"), required)),
              "<none>");
    EXPECT_EQ(text(Validators::validateChangePasswordCurrentField(QStringLiteral("abcdefghij0123456789k"), required)),
              "Password must be at most 20 characters");
    EXPECT_EQ(text(Validators::validateLoginCredentialField(std::nullopt, required)), "Required!");
    // Any white space counts as a space here, a tab as well as the no-break space below.
    EXPECT_EQ(text(Validators::validateLoginCredentialField(QStringLiteral("a\tb"), required)),
              "Spaces are not allowed");
    EXPECT_EQ(text(Validators::validateLoginCredentialField(QStringLiteral("a\u00A0b"), required)),
              "Spaces are not allowed");
}

TEST(Validators, ChangePasswordForm) {
    // With false as the last argument the current password is not asked for; left out, as in the
    // next call, it is required.
    EXPECT_EQ(text(Validators::validateChangePasswordForm(QString(), QStringLiteral("abcd"),
                                                          QStringLiteral("abcd"), false)),
              "<none>");
    EXPECT_EQ(text(Validators::validateChangePasswordForm(QString(), QStringLiteral("abcd"),
                                                          QStringLiteral("abcd"))),
              "Please enter current password");
    EXPECT_EQ(text(Validators::validateChangePasswordForm(QStringLiteral("x"), QString(), QString())),
              "Please enter new password");
    // An empty confirmation also differs from "abcd", so emptiness has to be checked before the
    // comparison to get this message.
    EXPECT_EQ(text(Validators::validateChangePasswordForm(QStringLiteral("x"), QStringLiteral("abcd"),
                                                          QString())),
              "Please confirm password");
    EXPECT_EQ(text(Validators::validateChangePasswordForm(QStringLiteral("x"), QStringLiteral("abcd"),
                                                          QStringLiteral("abce"))),
              "Passwords do not match");
}

TEST(Validators, EmailAndNames) {
    for (const char* good : {"a.b-c@example.com", "x_y@mail.co.in"})
        EXPECT_TRUE(Validators::isValidEmail(QString::fromLatin1(good))) << good;
    // The last part may not have five letters, and a leading blank is not trimmed away, whereas
    // the user name check below accepts blanks around "bob".
    for (const char* bad : {"a@example", "a@example.abcde", "a b@example.com", "a@b@example.com",
                            " a@example.com"})
        EXPECT_FALSE(Validators::isValidEmail(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(text(Validators::validateEmail(QString())), "Email is required");
    EXPECT_EQ(text(Validators::validateEmail(QStringLiteral("bad"))), "Please enter a valid email address");
    EXPECT_TRUE(Validators::isValidUserCreationUsername(QString(20, QLatin1Char('a'))));
    EXPECT_FALSE(Validators::isValidUserCreationUsername(QString(21, QLatin1Char('a'))));
    EXPECT_FALSE(Validators::isValidUserCreationUsername(QStringLiteral("12345")));
    EXPECT_TRUE(Validators::isValidUserCreationUsername(QStringLiteral("  bob  ")));
    // An empty text is neither digits nor alphanumeric, though it holds no character that would
    // break the rule.
    EXPECT_FALSE(Validators::isDigitsOnly(QString()));
    EXPECT_FALSE(Validators::isAlphanumeric(QString()));
    EXPECT_TRUE(Validators::isAlphanumeric(QStringLiteral("ab12")));
}

} // namespace
} // namespace brakenvale
