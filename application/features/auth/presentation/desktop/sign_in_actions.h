#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace brakenvale {

// The session statuses the sign-in screens render. `loadingServer` reads as busy and
// `exception` as a failure.
enum class SignInStatus {
    initial,
    loading,
    loadingServer,
    loggedIn,
    failure,
    exception,
    mfaRequired,
    mustChangePassword,
    unauthenticated,
};

// One trading server offered by the server search.
struct SignInServer {
    QString id{};
    QString name{};
    QString logo{};
    bool operator==(const SignInServer&) const = default;
};

// The signed-in user whom a mandatory password change is for.
struct PasswordPromptUser {
    QString userId{};
    QString userName{};
    QString name{};
    bool operator==(const PasswordPromptUser&) const = default;
};

// What the sign-in screens read of the session state.
struct SignInViewState {
    SignInStatus status = SignInStatus::initial;
    QString errorMessage{};
    QList<SignInServer> servers{};
    QString mfaUsername{};
    bool mfaSubmitting = false;
    // The last server search got no usable answer: the server list says so.
    bool serverSearchFailed = false;
    std::optional<PasswordPromptUser> user{};
    bool operator==(const SignInViewState&) const = default;
};

// The sign-in controller as the sign-in screens see it: the state they render and the events
// they send. The application adapts the session's state holder to it; screens never call the
// network themselves.
class SignInActions : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual SignInViewState viewState() const = 0;
    // `userName` upper-cased and trimmed, `password` trimmed, never as a switch of accounts.
    virtual void login(const QString& userName, const QString& password, const QString& serverId) = 0;
    virtual void demoLogin() = 0;
    // Replaces the offered servers with those the server finds; without the session token.
    virtual void searchServer(const QString& query) = 0;
    virtual void loginMfa(const QString& code) = 0;
    virtual void cancelMfaLogin() = 0;

Q_SIGNALS:
    void viewStateChanged();
};

} // namespace brakenvale
