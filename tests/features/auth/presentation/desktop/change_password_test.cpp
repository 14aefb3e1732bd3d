/*
 * Checks the rules a password change must pass before it is sent, and when the mandatory change
 * prompt appears. The use case runs over a fake repository that writes down each call as one
 * string, so a case can show both what was sent and that nothing was. The prompt flow gets a
 * callback that records openings in place of a dialog, and the test turns the event loop by hand
 * because prompts are opened in a later turn.
 */
#include "features/auth/presentation/change_password_bloc.h"
#include "features/auth/presentation/desktop/mandatory_change_password_flow.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

// Records which of the two calls was made and with which values, then returns the preset answer.
// An empty list after a run therefore means the use case stopped before reaching the repository.
struct FakeChangePasswordRepository : ChangePasswordRepository {
    QStringList calls;
    Result<QString> answer = Result<QString>(QStringLiteral("Password changed."));

    QCoro::Task<Result<QString>> changePassword(QString confirm, QString next, QString current,
                                                std::optional<QString> type) override {
        // The confirmation comes first, and a missing type is written as "-" to tell it from an
        // empty one. Passing all values to a single arg() call keeps a percent sign inside a value
        // from being taken as a placeholder.
        calls.append(QStringLiteral("own|%1|%2|%3|%4").arg(confirm, next, current, type.value_or("-")));
        co_return Result<QString>(answer);
    }
    QCoro::Task<Result<QString>> changePasswordForUser(QString confirm, QString next, std::optional<QString> type,
                                                       QString reason, QString authId) override {
        calls.append(QStringLiteral("user|%1|%2|%3|%4|%5").arg(confirm, next, type.value_or("-"), reason, authId));
        co_return Result<QString>(answer);
    }
};

TEST(ChangePasswordUseCaseTest, ChecksInOrderAndSendsTrimmedValues) {
    struct Case {
        const char* name;
        ChangePasswordParams params;
        QString message; // empty: sent
        QString sent;
    };
    const auto own = [](const char* current, const char* next, const char* confirm) {
        // The fields are filled in the order current, new, confirmation, whereas the recorded
        // string starts with the confirmation.
        return ChangePasswordParams{QString::fromUtf8(current), QString::fromUtf8(next), QString::fromUtf8(confirm)};
    };
    const auto forUser = [](const char* id, const char* next, std::optional<QString> reason) {
        ChangePasswordParams params;
        params.newPassword = params.confirmPassword = QString::fromUtf8(next);
        params.authId = QString::fromUtf8(id);
        params.reason = std::move(reason);
        return params;
    };
    // Blank fields are reported before a mismatch: " " against "abcd" is both, and gets the blank
    // message. Values are trimmed before they are compared, so "abcd " matches "abcd", while a
    // space inside is refused. A new password may have 4 to 10 characters and a current one up to
    // 20, with 21 refused. A blank id counts as no id, so the own-change rules apply and the
    // absent current password is what fails.
    const Case cases[] = {
        {"blank field", own("old1", " ", "abcd"), QStringLiteral("Please fill all password fields."), {}},
        {"mismatch",
         own("old1", "abcd", "abce"),
         QStringLiteral("New password and confirm password do not match."),
         {}},
        {"trailing blank in confirmation", own("old1", "abcd", "abcd "), {}, QStringLiteral("own|abcd|abcd|old1|-")},
        {"three characters", own("old1", "abc", "abc"), QStringLiteral("Password must be at least 4 characters"), {}},
        {"eleven characters",
         own("old1", "abcdefghijk", "abcdefghijk"),
         QStringLiteral("Password must be at most 10 characters"),
         {}},
        {"inner space", own("old1", "ab cd", "ab cd"), QStringLiteral("Spaces are not allowed"), {}},
        {"current with a space", own("ol d", "abcd", "abcd"), QStringLiteral("Spaces are not allowed"), {}},
        {"current of twenty characters",
         own("abcdefghij0123456789", "abcd", "abcd"),
         {},
         QStringLiteral("own|abcd|abcd|abcdefghij0123456789|-")},
        {"current of twenty-one characters",
         own("abcdefghij0123456789k", "abcd", "abcd"),
         QStringLiteral("Password must be at most 20 characters"),
         {}},
        {"no reason for another user",
         forUser("42", "abcd", std::nullopt),
         QStringLiteral("Reason is required to change password."),
         {}},
        {"blank reason",
         forUser("42", "abcd", QStringLiteral("  ")),
         QStringLiteral("Reason is required to change password."),
         {}},
        {"another user",
         forUser(" 42 ", "abcd", QStringLiteral(" reset ")),
         {},
         QStringLiteral("user|abcd|abcd|-|reset|42")},
        {"blank id is one's own change",
         forUser("  ", "abcd", QStringLiteral("r")),
         QStringLiteral("Please fill all password fields."),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fake for each case keeps calls from an earlier case out of the list compared
        // below.
        auto repository = std::make_shared<FakeChangePasswordRepository>();
        ChangePasswordUseCase useCase(repository);
        const auto result = runTask(useCase(c.params));
        ASSERT_TRUE(result);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(result->isOk());
            EXPECT_EQ(repository->calls, QStringList{c.sent});
        } else {
            ASSERT_TRUE(result->isFailure());
            EXPECT_EQ(result->failure(), ValidationFailure(c.message));
            // A refusal with the right message is not enough; the change must also never have
            // reached the repository.
            EXPECT_TRUE(repository->calls.isEmpty());
        }
    }
}

TEST(MandatoryChangePasswordFlowTest, PromptsOncePerUserUntilForgotten) {
    QWidget context;
    QStringList opened;
    MandatoryChangePasswordFlow flow([&](QWidget*, const PasswordPromptUser& user, const QString& name) {
        opened.append(user.userId + u':' + name);
    });
    // The padding is deliberate. The id is remembered trimmed as "42" but handed to the callback
    // unchanged, and the blank second field is passed over for the third, trimmed to "Asha".
    const PasswordPromptUser user{QStringLiteral(" 42 "), QStringLiteral(" "), QStringLiteral("Asha ")};
    // A page taken off screen before the turn comes prompts nobody and remembers nobody.
    context.show();
    flow.showIfNeeded(&context, true, user);
    context.hide();
    // The page is hidden between the request and this turn of the event loop, so the check for
    // visibility has to happen when the prompt is due and not when it is asked for.
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(flow.lastPromptedUserId());

    context.show();
    // Neither a false flag nor a missing user prompts. The two valid requests after them fall in
    // the same turn and must still open one prompt.
    flow.showIfNeeded(&context, false, user);
    flow.showIfNeeded(&context, true, std::nullopt);
    flow.showIfNeeded(&context, true, user);
    flow.showIfNeeded(&context, true, user);
    QCoreApplication::processEvents();
    // Asked again after the prompt has opened, the remembered id "42" holds it back, so the list
    // keeps its single entry.
    flow.showIfNeeded(&context, true, user);
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, QStringList{QStringLiteral(" 42 :Asha")});
    EXPECT_EQ(flow.lastPromptedUserId(), QStringLiteral("42"));
    // Clearing the remembered id lets the same user be prompted again, which brings the count to
    // 2.
    flow.forget();
    flow.showIfNeeded(&context, true, user);
    QCoreApplication::processEvents();
    EXPECT_EQ(opened.size(), 2);
}

} // namespace
} // namespace brakenvale::test
