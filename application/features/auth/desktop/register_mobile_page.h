#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;

namespace brakenvale {

class CustomButton;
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
        VersionBloc* versionBloc = nullptr;
        std::function<void(const QString&)> openLegalLink{}; // "TERMS_URL" or "PRIVACY_URL"
        std::function<void()> close{};                        // back to the sign-in page
        std::function<void(QWidget*, const QString&)> errorToast{};
    };

    explicit RegisterMobilePage(Options options, QWidget* parent = nullptr);

    // The first failed check's message, in the page's order, or none.
    static std::optional<QString> validate(const RegistrationForm& form);
    // The text of the dialog shown once the checks pass.
    static QString brokerNotice(const QString& email, const QString& supportEmail);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void submit();
    RegistrationForm form() const;

    Options m_options;
    QLineEdit* m_fullName = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_mobile = nullptr;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirm = nullptr;
    QCheckBox* m_terms = nullptr;
    QWidget* m_backdrop = nullptr;
};

} // namespace brakenvale
