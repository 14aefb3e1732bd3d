#pragma once

#include "features/auth/presentation/desktop/sign_in_actions.h"

#include <QPointer>

namespace brakenvale {

class AuthBloc;
struct AuthState;

// The sign-in screens' view of the application's AuthBloc: its state as the screens read it,
// and the screens' calls as its events.
class AuthBlocSignInActions : public SignInActions {
    Q_OBJECT
public:
    explicit AuthBlocSignInActions(AuthBloc& bloc, QObject* parent = nullptr);

    static SignInViewState viewStateOf(const AuthState& state);

    SignInViewState viewState() const override;
    void login(const QString& userName, const QString& password, const QString& serverId) override;
    void demoLogin() override;
    void searchServer(const QString& query) override;
    void loginMfa(const QString& code) override;
    void cancelMfaLogin() override;

private:
    QPointer<AuthBloc> m_bloc;
};

} // namespace brakenvale
