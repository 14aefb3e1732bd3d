#pragma once

#include "features/auth/presentation/desktop/sign_in_actions.h"

#include <QStringList>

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

} // namespace brakenvale::test
