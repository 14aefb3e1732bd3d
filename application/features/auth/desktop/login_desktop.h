#pragma once

#include "core/network/api_environment_store.h"
#include "features/auth/desktop/login_entrance_animations.h"
#include "features/auth/desktop/sign_in_actions.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;

namespace brakenvale {

class ApiEnvironmentState;
class BvTextFieldDropdown;
class CustomButton;
class CustomInputFieldAuth;
class LoginEnvironmentSelector;
class LoginMfaStep;
class LoginShowcasePanel;
class UrlLauncher;
class VersionBloc;

// "server_option_" and the server's name in lower case, runs of other characters as one "_".
QString serverOptionIdentifier(const QString& name);

// What the desktop sign-in page is built with. Everything but the actions and the environment
// is optional; a test leaves out what it does not look at.
struct LoginDesktopDependencies {
    SignInActions* actions = nullptr;
    ApiEnvironmentState* environment = nullptr;
    std::optional<ApiEnvironmentStore> environmentStore{};
    UrlLauncher* urlLauncher = nullptr;
    VersionBloc* versionBloc = nullptr;
    // Resets the shared user filter when the environment changes.
    std::function<void()> resetUserFilter{};
    // The mandatory password-change prompt: (page, must change, user).
    std::function<void(QWidget*, bool, std::optional<PasswordPromptUser>)> mandatoryPasswordPrompt{};
    // Shows an error toast; the window's toast when absent.
    std::function<void(QWidget*, const QString&)> errorToast{};
};

// The page behind "/": choose a trading server and sign in, start a demo session, or answer
// the one-time-code challenge. It renders the session state and sends events; results,
// navigation and session values belong to the sign-in controller. Always drawn light.
class LoginDesktop : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSplitWidth = 860;
    static constexpr int kCardWidth = 420;

    explicit LoginDesktop(LoginDesktopDependencies dependencies, QWidget* parent = nullptr);

    QString selectedServerId() const { return m_selectedServerId; }
    bool showsShowcase() const;
    bool showsMfaStep() const;
    // The blocks are still entering.
    bool isEntering() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* enter(LoginEntranceAnimations::Interval interval, QWidget* block);
    QWidget* buildForm();
    QWidget* buildMfaCard();
    void onStateChanged();
    void render();
    void handleLogin();
    void handleDemoLogin();
    void handleMfaVerify();
    void onServerSearchChanged(const QString& text);
    void onServerChosen(const QVariant& option);
    void onEnvironmentChanged();
    void openLegal(const QString& key);
    void toast(const QString& message);
    bool isLoading() const;

    LoginDesktopDependencies m_deps;
    SignInViewState m_state;
    bool m_started = false;
    LoginEntranceAnimations* m_entrance = nullptr;

    QPointer<LoginShowcasePanel> m_showcase;
    QScrollArea* m_scroll = nullptr;
    QStackedWidget* m_card = nullptr;
    QWidget* m_form = nullptr;
    LoginMfaStep* m_mfaStep = nullptr;
    CustomButton* m_verifyButton = nullptr;
    QWidget* m_backButton = nullptr;

    LoginEnvironmentSelector* m_environmentSelector = nullptr;
    BvTextFieldDropdown* m_serverPicker = nullptr;
    QLineEdit* m_serverField = nullptr;
    CustomInputFieldAuth* m_userName = nullptr;
    CustomInputFieldAuth* m_password = nullptr;
    CustomButton* m_loginButton = nullptr;
    CustomButton* m_demoButton = nullptr;

    QString m_selectedServerId;
    QString m_selectedServerName;
    QString m_lastSearched;
    bool m_passwordHidden = true;
};

} // namespace brakenvale
