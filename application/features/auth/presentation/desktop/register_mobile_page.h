#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace brakenvale {

class AppCheckbox;
class LoginCompactColumn;
class LoginGradientButton;
class LoginInputField;
class VersionBloc;

// What a newcomer enters on the compact registration page.
struct RegistrationForm {
    QString fullName{};
    QString email{};
    QString mobile{};
    QString userName{};
    QString password{};
    QString confirmPassword{};
    bool termsAccepted = false;
};

// The compact registration page. Accounts are opened by the broker, not through this client:
// once the checks pass the page says so, with the support address, and closes. It sends and
// stores nothing.
class RegisterMobilePage : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString supportEmail{};
        // The footer's version holder; the page takes it over, asks it for the version and
        // closes it with the page.
        VersionBloc* versionBloc = nullptr;
        std::function<void(const QString&)> openLegalLink{}; // "TERMS_URL" or "PRIVACY_URL"
        std::function<void()> close{};                       // back to the sign-in page
        // The compact top toast when absent.
        std::function<void(QWidget*, const QString&)> errorToast{};
        // The bottom inset the on-screen keyboard takes; the input method's keyboard when absent.
        std::function<int()> keyboardInset{};
    };

    explicit RegisterMobilePage(Options options, QWidget* parent = nullptr);
    ~RegisterMobilePage() override;

    // The first failed check's message, in the page's order, or none.
    static std::optional<QString> validate(const RegistrationForm& form);
    // The text of the dialog shown once the checks pass.
    static QString brokerNotice(const QString& email, const QString& supportEmail);

    bool keyboardUp() const { return m_keyboardInset > 0; }
    int headerHeight() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildCard();
    QWidget* buildFooter();
    void submit();
    void leave();
    void onMetricsChanged();
    void applyLayout();
    void openLegal(const QString& key);
    RegistrationForm form() const;

    Options m_options;
    QPointer<VersionBloc> m_versionBloc;
    LoginCompactColumn* m_column = nullptr;
    QWidget* m_backArrow = nullptr;
    QWidget* m_footer = nullptr;
    LoginInputField* m_fullName = nullptr;
    LoginInputField* m_email = nullptr;
    LoginInputField* m_mobile = nullptr;
    LoginInputField* m_userName = nullptr;
    LoginInputField* m_password = nullptr;
    LoginInputField* m_confirm = nullptr;
    AppCheckbox* m_terms = nullptr;
    LoginGradientButton* m_registerButton = nullptr;
    int m_keyboardInset = 0;
    bool m_noticeOpen = false;
};

} // namespace brakenvale
