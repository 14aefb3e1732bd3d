#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace brakenvale {

// The one-time-code step of a sign-in: what is asked, the six-digit code field and the hosting
// page's two action controls. Enter submits a complete code unless a check is running.
class LoginMfaStep : public QWidget {
    Q_OBJECT
public:
    // `desktop` picks the fixed desktop sizes and the white field; the step takes ownership of
    // the two controls.
    LoginMfaStep(bool desktop, QWidget* primaryAction, QWidget* secondaryAction, QWidget* parent = nullptr);

    void setUserName(const QString& userName);
    void setSubmitting(bool submitting);
    // The entered code, trimmed.
    QString code() const;
    QLineEdit* codeField() const { return m_code; }

    static QString instruction(const QString& userName);

Q_SIGNALS:
    void codeSubmitted(const QString& code);

private:
    void submit();

    QLabel* m_instruction = nullptr;
    QLineEdit* m_code = nullptr;
    bool m_submitting = false;
};

} // namespace brakenvale
