#pragma once

#include "core/network/api_environment_store.h"
#include "features/auth/presentation/desktop/login_entrance_animations.h"
#include "features/auth/presentation/desktop/sign_in_actions.h"
#include "features/auth/presentation/desktop/sign_in_page_support.h"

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

// What the desktop sign-in page is built with; its own toast is the window's error toast.
using LoginDesktopDependencies = SignInPageDependencies;

// The page behind "/": choose a trading server and sign in, start a demo session, or answer
// the one-time-code challenge. It renders the session state and sends events; results,
// navigation and session values belong to the sign-in controller. Always drawn light.
class LoginDesktop : public SignInPage {
    Q_OBJECT
public:
    static constexpr int kSplitWidth = 860;
    static constexpr int kCardWidth = 420;

    explicit LoginDesktop(LoginDesktopDependencies dependencies, QWidget* parent = nullptr);

    bool showsShowcase() const;
    bool showsMfaStep() const;
    // The blocks are still entering.
    bool isEntering() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startAfterFirstFrame();
    void render() override;
    void showOwnToast(const QString& message) override;
    QLineEdit* serverInput() const override;
    QLineEdit* passwordInput() const override;
    QWidget* enter(LoginEntranceAnimations::Interval interval, QWidget* block);
    QWidget* buildForm();
    QWidget* buildMfaCard();
    void handleLogin();

    bool m_started = false;
    // Shown, and the card's first frame not yet on the screen.
    bool m_awaitingFirstFrame = false;
    LoginEntranceAnimations* m_entrance = nullptr;

    QPointer<LoginShowcasePanel> m_showcase;
    QScrollArea* m_scroll = nullptr;
    QStackedWidget* m_card = nullptr;
    QWidget* m_form = nullptr;
    CustomButton* m_verifyButton = nullptr;
    QWidget* m_backButton = nullptr;

    LoginEnvironmentSelector* m_environmentSelector = nullptr;
    QLineEdit* m_serverField = nullptr;
    CustomInputFieldAuth* m_userName = nullptr;
    CustomInputFieldAuth* m_password = nullptr;
    CustomButton* m_loginButton = nullptr;
    CustomButton* m_demoButton = nullptr;

    bool m_passwordHidden = true;
};

} // namespace brakenvale
