#pragma once

#include "core/network/api_environment_store.h"
#include "features/auth/presentation/desktop/sign_in_actions.h"

#include <QString>
#include <QVariant>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QLineEdit;
class QScrollArea;

namespace brakenvale {

class ApiEnvironmentState;
class BvTextFieldDropdown;
class LoginMfaStep;
class NetworkImageCache;
struct BvTextFieldDropdownOptions;
class UrlLauncher;
class VersionBloc;

// What a sign-in page is built with. Everything but the actions and the environment is
// optional; a test leaves out what it does not look at.
struct SignInPageDependencies {
    SignInActions* actions = nullptr;
    ApiEnvironmentState* environment = nullptr;
    std::optional<ApiEnvironmentStore> environmentStore{};
    UrlLauncher* urlLauncher = nullptr;
    // The footer's version line; not taken over.
    VersionBloc* versionBloc = nullptr;
    // Resets the shared user filter when the environment changes.
    std::function<void()> resetUserFilter{};
    // The mandatory password-change prompt: (page, must change, user).
    std::function<void(QWidget*, bool, std::optional<PasswordPromptUser>)> mandatoryPasswordPrompt{};
    // Shows an error toast; the page's own toast when absent.
    std::function<void(QWidget*, const QString&)> errorToast{};
    // Where the servers' logos are fetched; rows show names only without it.
    NetworkImageCache* imageCache = nullptr;
    // Starts resolving the login device details and the version header value without waiting,
    // so both are ready before the first sign-in. Each page calls it once, after its first frame.
    std::function<void()> warmUp{};
};

// The trading server picked from the server search, and the text last searched for.
class SignInServerChoice {
public:
    // The id and name of a server option of the search ({"id", "name", "logo"}).
    static QString idOf(const QVariant& option);
    static QString nameOf(const QVariant& option);

    // The pick is dropped once the text no longer names it; a new trimmed text of three or
    // more characters asks for the servers matching it.
    void onTextChanged(const QString& text, SignInActions& actions);
    void choose(const QVariant& option);
    void clear();

    const QString& serverId() const { return m_id; }
    const QString& serverName() const { return m_name; }

private:
    QString m_id;
    QString m_name;
    QString m_lastQuery;
};

// Fills the server search's dropdown: its identifiers, the option texts, a logo at the start
// of each row (with an image cache), and as options the servers last found while
// `fieldText()` holds three or more characters.
void configureServerPicker(BvTextFieldDropdownOptions& picker, const SignInPageDependencies& deps,
                           std::function<QString()> fieldText, std::function<QList<SignInServer>()> servers,
                           std::function<bool()> searchFailed = {});

// What the server list says when a search of at least three characters got no usable answer.
inline constexpr QLatin1StringView kServerSearchFailedText{
    "Servers could not be loaded. Check the connection and try again."};

// A scroll area that only scrolls: no frame, no horizontal bar, transparent, and a press in it
// keeps the focus where it is.
QScrollArea* makeSignInScrollArea();

// What a sign-in page does when the session state moves from `previous` to `current`.
struct SignInStateReaction {
    bool clearMfaCode = false;         // a one-time-code challenge has just begun
    bool promptPasswordChange = false; // the sign-in demands a new password
    std::optional<QString> toast{};    // a failure message not shown yet
};
SignInStateReaction reactToSignInState(const SignInViewState& previous, const SignInViewState& current);

// Opens the legal page the environment file names under `key` ("TERMS_URL", "PRIVACY_URL");
// a missing or refused address is only logged.
void openSignInLegalLink(const ApiEnvironmentState* environment, UrlLauncher* launcher, const QString& key);

// What both sign-in pages do alike: follow the session state (one-time-code field, server
// options, the mandatory password prompt, one toast per failure), demo sign-in, the
// one-time-code submission, the server pick and search, the environment change and the legal
// links. A page builds its own widgets and redraws them in `render`.
class SignInPage : public QWidget {
    Q_OBJECT
public:
    QString selectedServerId() const { return m_server.serverId(); }

protected:
    SignInPage(SignInPageDependencies dependencies, QWidget* parent);

    // Redraws the page for `m_state`.
    virtual void render() = 0;
    // The page's own error toast, used when none is injected.
    virtual void showOwnToast(const QString& message) = 0;
    // The server search field, cleared and focused again after an environment change.
    virtual QLineEdit* serverInput() const = 0;
    // The password field, emptied when a session that was open ends (a forced sign-out after a
    // password change keeps the page on screen).
    virtual QLineEdit* passwordInput() const = 0;
    virtual int environmentFocusDelayMs() const { return 0; }

    void onStateChanged();
    void handleDemoLogin();
    void handleMfaVerify();
    void onServerSearchChanged(const QString& text);
    void onServerChosen(const QVariant& option);
    void onEnvironmentChanged();
    void openLegal(const QString& key);
    void toast(const QString& message);
    bool isLoading() const { return m_state.status == SignInStatus::loading; }

    SignInPageDependencies m_deps;
    SignInViewState m_state;
    SignInServerChoice m_server;
    LoginMfaStep* m_mfaStep = nullptr;
    BvTextFieldDropdown* m_serverPicker = nullptr;
};

} // namespace brakenvale
