#pragma once

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace brakenvale {

class ChangePasswordBloc;
class CommonDialog;
class CustomInputField;
class PasswordTypeSelector;

// What the change-password form is for, fixed when it is built.
struct ChangePasswordContentOptions {
    QString userName{};              // the user whose password changes; named in a reset's reason
    std::optional<QString> authId{}; // that user's id; required when no current password is asked
    bool requireCurrentPassword = true;
    bool isMandatory = false;
    bool showPasswordType = false;
    ChangePasswordBloc* bloc = nullptr; // taken over
    double fieldHeight = 35;
    QString submitText = QStringLiteral("Update");
    double submitHeight = 38;
    bool raisedSubmit = false; // the gradient button of the full page
    std::chrono::milliseconds finishDelay{1500};
    // Runs `finishDelay` after a success, only while the form is still shown. The form is idle
    // again by then, with the success message, whether or not this runs; it may delete the form.
    std::function<void()> onFinished{};
};

// The change-password form shared by the dialog and the tools page: the optional mandatory
// notice, the main/investor choice, the current, new and confirmed password, an inline message
// and the submit button. It checks the form before anything is sent, sends the state holder
// one submission and renders its outcome; typing or choosing a type clears the message.
class ChangePasswordContent : public QWidget {
    Q_OBJECT
public:
    explicit ChangePasswordContent(ChangePasswordContentOptions options, QWidget* parent = nullptr);

    // The inline message shown now (empty when none) and whether it reports a success.
    QString messageText() const;
    bool messageIsSuccess() const { return m_messageIsSuccess; }
    QString passwordType() const { return m_passwordType; }

    static QString resetReason(const QString& userName);

private:
    CustomInputField* passwordField(const QString& hint, const QString& identifier, bool limitLength);
    void setMessage(const QString& text, bool success);
    void clearMessage();
    void styleMessage();
    void submit();
    void render();
    void finish();
    // Draws the submit button for the state holder's state and the wait after a success.
    void updateSubmit();

    ChangePasswordContentOptions m_options;
    QPointer<ChangePasswordBloc> m_bloc;
    PasswordTypeSelector* m_typeSelector = nullptr;
    CustomInputField* m_current = nullptr;
    CustomInputField* m_new = nullptr;
    CustomInputField* m_confirm = nullptr;
    QLabel* m_message = nullptr;
    QAbstractButton* m_submit = nullptr;
    QString m_passwordType;
    bool m_messageIsSuccess = false;
    bool m_clearingFields = false;
    bool m_submitting = false;
    // Between a success and the end of `finishDelay`: the button is inactive.
    bool m_finishing = false;
    std::function<void(bool submitting, bool inactive)> m_showSubmit;
};

struct ChangePasswordDialogOptions {
    std::optional<QString> authId{};
    bool isMandatory = false;
    bool requireCurrentPassword = true;
    std::optional<bool> showPasswordType{};          // none: only for one's own, optional change in a client session
    bool clientSession = false;                      // whether the signed-in session is a client session
    std::function<ChangePasswordBloc*()> makeBloc{}; // a new state holder per dialog, taken over
    std::function<void()> signOut{};
    std::chrono::milliseconds closeDelay{1500};
};

// The change-password dialog in its three forms: one's own password (from the tools), the
// mandatory change after a sign-in that demands it (no close control, signs out after the
// change), and an administrator's or master's reset of another user's password (no current
// password, the user's auth id and a reason; the administrator stays signed in).
class ChangePasswordDialog {
public:
    // Opens the dialog in the window of `context`; a second open with the same form brings
    // the open one to the front instead.
    static CommonDialog* show(QWidget* context, const QString& userName, ChangePasswordDialogOptions options);

    // Whether the main/investor choice is shown for these options.
    static bool showsPasswordType(const ChangePasswordDialogOptions& options);
};

} // namespace brakenvale
