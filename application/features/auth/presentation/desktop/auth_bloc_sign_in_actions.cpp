/*
 * Adapts the sign-in controller to the interface the sign-in views use. Calls from a view become
 * events added to the controller, and controller state travels back as a SignInViewState built on
 * request. Once the controller is gone, the actions do nothing and the view state is a default
 * one.
 */
#include "features/auth/presentation/desktop/auth_bloc_sign_in_actions.h"

#include "features/auth/presentation/auth_bloc.h"
#include "features/auth/presentation/auth_state.h"

namespace brakenvale {
namespace {

// The switch has no default branch, so a compiler can warn when a new status is left unmapped. The
// return below it serves only values outside the enum.
SignInStatus statusOf(AuthStatus status) {
    switch (status) {
    case AuthStatus::initial: return SignInStatus::initial;
    case AuthStatus::loading: return SignInStatus::loading;
    case AuthStatus::loadingServer: return SignInStatus::loadingServer;
    case AuthStatus::loggedIn: return SignInStatus::loggedIn;
    case AuthStatus::failure: return SignInStatus::failure;
    case AuthStatus::exception: return SignInStatus::exception;
    case AuthStatus::mfaRequired: return SignInStatus::mfaRequired;
    case AuthStatus::mustChangePassword: return SignInStatus::mustChangePassword;
    case AuthStatus::unauthenticated: return SignInStatus::unauthenticated;
    }
    return SignInStatus::initial;
}

} // namespace

AuthBlocSignInActions::AuthBlocSignInActions(AuthBloc& bloc, QObject* parent) : SignInActions(parent), m_bloc(&bloc) {
    // The controller's change signal is passed on directly as this object's own, so views need no
    // connection to the controller.
    connect(&bloc, &StateHolder::stateChanged, this, &SignInActions::viewStateChanged);
}

SignInViewState AuthBlocSignInActions::viewStateOf(const AuthState& state) {
    SignInViewState view;
    view.status = statusOf(state.status);
    view.errorMessage = state.errorMessage.value_or(QString());
    // A null list means none has been loaded and leaves the servers empty. Ids become text here,
    // 12 turning into "12", the form in which login takes a server id.
    if (state.serverData)
        for (const ServerData& server : *state.serverData)
            view.servers.append({QString::number(server.id), server.serverName, server.logo});
    view.mfaUsername = state.mfaUsername.value_or(QString());
    view.mfaSubmitting = state.mfaSubmitting;
    view.serverSearchFailed = state.serverSearchFailed;
    // Filled in only when the state holds user data; missing parts of the record become empty
    // strings.
    if (state.userData)
        view.user = PasswordPromptUser{state.userData->userId().value_or(QString()),
                                       state.userData->userName().value_or(QString()),
                                       state.userData->name().value_or(QString())};
    return view;
}

SignInViewState AuthBlocSignInActions::viewState() const {
    return m_bloc ? viewStateOf(m_bloc->state()) : SignInViewState{};
}

// The trailing false marks this as an ordinary sign-in, not an account switch.
void AuthBlocSignInActions::login(const QString& userName, const QString& password, const QString& serverId) {
    if (m_bloc)
        m_bloc->add(AuthLogin{userName, password, serverId, false});
}

void AuthBlocSignInActions::demoLogin() {
    if (m_bloc)
        m_bloc->add(AuthDemoLogin{});
}

// The trailing false leaves withAuthToken off for searches made from the sign-in views.
void AuthBlocSignInActions::searchServer(const QString& query) {
    if (m_bloc)
        m_bloc->add(SearchServer{query, false});
}

void AuthBlocSignInActions::loginMfa(const QString& code) {
    if (m_bloc)
        m_bloc->add(AuthLoginMfa{code});
}

void AuthBlocSignInActions::cancelMfaLogin() {
    if (m_bloc)
        m_bloc->add(AuthCancelMfaLogin{});
}

} // namespace brakenvale
