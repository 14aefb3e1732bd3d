/*
 * Stands in for the session behind the sign-in screens: calls from a page are recorded in lists
 * and counters, and nothing answers them. A test drives the page the other way through publish(),
 * which stores a state and then signals the change. The helper at the end uses this to check that
 * repeated failure messages are toasted once per attempt.
 */
#pragma once

#include "features/auth/presentation/desktop/sign_in_actions.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace brakenvale::test {

// Records what the sign-in screens send and lets a test publish session states.
class FakeSignInActions : public SignInActions {
public:
    struct Login {
        QString userName{};
        QString password{};
        QString serverId{};
    };

    SignInViewState state;
    QList<Login> logins;
    QStringList searches;
    QStringList mfaCodes;
    int demoLogins = 0;
    int mfaCancels = 0;

    // The state is stored before the signal, because listeners read viewState() while it is
    // emitted. It replaces the old state whole: a field the caller leaves out, such as the server
    // list, falls back to its default.
    void publish(SignInViewState next) {
        state = std::move(next);
        Q_EMIT viewStateChanged();
    }

    SignInViewState viewState() const override { return state; }
    void login(const QString& userName, const QString& password, const QString& serverId) override {
        logins.append({userName, password, serverId});
    }
    void demoLogin() override { ++demoLogins; }
    void searchServer(const QString& query) override { searches.append(query); }
    void loginMfa(const QString& code) override { mfaCodes.append(code); }
    void cancelMfaLogin() override { ++mfaCancels; }
};

// Both sign-in pages toast each failure message once per attempt, however often the session
// repeats it: two attempts' failures through `actions`, checked against the page's `toasts`.
inline void expectEachFailureToastedOncePerAttempt(FakeSignInActions& actions, const QStringList& toasts) {
    actions.publish({.status = SignInStatus::failure, .errorMessage = QStringLiteral("Invalid credentials")});
    // Only the server list differs here, and only the status in the next one; the same text within
    // one attempt must not toast again.
    actions.publish({.status = SignInStatus::failure,
                     .errorMessage = QStringLiteral("Invalid credentials"),
                     .servers = {{QStringLiteral("1"), QStringLiteral("One"), {}}}});
    actions.publish({.status = SignInStatus::exception, .errorMessage = QStringLiteral("Invalid credentials")});
    EXPECT_EQ(toasts.size(), 1);
    // Loading marks a new attempt, so the same message is toasted once more, and "Server busy"
    // follows as a new text within that attempt.
    actions.publish({.status = SignInStatus::loading});
    actions.publish({.status = SignInStatus::failure, .errorMessage = QStringLiteral("Invalid credentials")});
    actions.publish({.status = SignInStatus::failure, .errorMessage = QStringLiteral("Server busy")});
    EXPECT_EQ(toasts, (QStringList{QStringLiteral("Invalid credentials"), QStringLiteral("Invalid credentials"),
                                   QStringLiteral("Server busy")}));
}

} // namespace brakenvale::test
