#pragma once

#include "core/network/api_environment_store.h"
#include "features/auth/presentation/desktop/login_entrance_animations.h"
#include "features/auth/presentation/desktop/sign_in_actions.h"
#include "features/auth/presentation/desktop/sign_in_page_support.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVariantAnimation;

namespace brakenvale {

class ApiEnvironmentState;
class BvTextFieldDropdown;
class LoginCompactColumn;
class LoginEnvironmentSelector;
class LoginGradientButton;
class LoginInputField;
class LoginMfaStep;
class LoginSlideButton;
class RegisterMobilePage;
class UrlLauncher;
class VersionBloc;

// What the compact sign-in page is built with; its own toast is the compact top toast.
struct LoginMobileDependencies : SignInPageDependencies {
    // The bottom inset the on-screen keyboard takes; the input method's keyboard when absent.
    std::function<int()> keyboardInset{};
    // The registration page: the support address of its notice, and a new version holder for
    // its footer (the page takes it over).
    QString supportEmail{};
    std::function<VersionBloc*()> registrationVersionBloc{};
};

// The compact sign-in page: one scrolling column with the brand header, the card with the
// server, user name and password fields, the slide-to-sign-in control, demo sign-in and the
// link to registration, and the footer. It renders the session state and sends events;
// results and navigation belong to the sign-in controller. Its checks report the first failure
// only, as a toast at the top of the window. It reacts to the on-screen keyboard: the header
// shrinks, the footer folds away and the sign-in control is kept in view while the password
// field has the focus.
class LoginMobile : public SignInPage {
    Q_OBJECT
public:
    static constexpr int kEnvironmentFocusDelayMs = 300;
    // The server list's height limit, and while the on-screen keyboard is up.
    static constexpr double kServerListHeight = 168;
    static constexpr double kServerListKeyboardHeight = 132;

    explicit LoginMobile(LoginMobileDependencies dependencies, QWidget* parent = nullptr);

    bool showsMfaStep() const;
    bool isEntering() const;
    bool keyboardUp() const { return m_keyboardInset > 0; }
    // The header height the page is heading for (it animates there).
    int headerTargetHeight() const { return m_headerTarget; }
    // The registration page while it is open over this page, else null.
    RegisterMobilePage* registrationPage() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render() override;
    void showOwnToast(const QString& message) override;
    QLineEdit* serverInput() const override;
    QLineEdit* passwordInput() const override;
    int environmentFocusDelayMs() const override { return kEnvironmentFocusDelayMs; }
    QWidget* enter(LoginEntranceAnimations::Interval interval, QWidget* block, const QString& name = {});
    QWidget* buildHeader();
    QWidget* buildForm();
    QWidget* buildMfaCard();
    QWidget* buildFooter();
    QCoro::Task<> startUp();
    void handleLogin();
    void onMetricsChanged();
    void scheduleLayoutRefresh();
    void applyLayout();
    void bringLoginIntoView();
    void openRegistration();
    void closeRegistration();
    int readKeyboardInset() const;

    // What only the compact page is built with.
    std::function<int()> m_keyboardInsetSource;
    QString m_supportEmail;
    std::function<VersionBloc*()> m_registrationVersionBloc;
    bool m_started = false;
    LoginEntranceAnimations* m_entrance = nullptr;

    QScrollArea* m_scroll = nullptr;
    // Everything of the sign-in page under an open registration page.
    QWidget* m_content = nullptr;
    LoginCompactColumn* m_column = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QWidget* m_footer = nullptr;
    QWidget* m_form = nullptr;
    QWidget* m_mfaCard = nullptr;
    LoginGradientButton* m_verifyButton = nullptr;
    QWidget* m_backButton = nullptr;

    LoginEnvironmentSelector* m_environmentSelector = nullptr;
    LoginInputField* m_serverField = nullptr;
    LoginInputField* m_userName = nullptr;
    LoginInputField* m_password = nullptr;
    QWidget* m_loginArea = nullptr;
    LoginSlideButton* m_slideButton = nullptr;
    QWidget* m_demoButton = nullptr;
    QPointer<RegisterMobilePage> m_registration;

    QVariantAnimation* m_headerAnimation = nullptr;
    QVariantAnimation* m_scrollAnimation = nullptr;
    int m_headerTarget = 0;

    int m_keyboardInset = 0;
    bool m_layoutRefreshPending = false;
};

} // namespace brakenvale
