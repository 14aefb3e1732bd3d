#pragma once

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

class QLabel;
class QLineEdit;

namespace brakenvale {

class ChangePasswordBloc;
class CommonDialog;
class CustomActionButton;

// The body of the "Change Password Required" dialog: current, new and confirmed password. A
// success is shown, then after `signOutDelay` the dialog closes and the person is signed out
// so that they sign in again with the new password; a failure keeps the dialog with its message.
class MandatoryChangePasswordDialog : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString displayName{};
        ChangePasswordBloc* bloc = nullptr; // taken over
        std::function<void()> signOut{};
        std::function<void()> close{};
        std::chrono::milliseconds signOutDelay{1500};
    };

    explicit MandatoryChangePasswordDialog(Options options, QWidget* parent = nullptr);

    // Opens the dialog in the window of `context`; the person cannot close it.
    static CommonDialog* open(QWidget* context, Options options);

    QString messageText() const;

private:
    void submit();
    void render();

    Options m_options;
    QPointer<ChangePasswordBloc> m_bloc;
    QLineEdit* m_current = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_confirm = nullptr;
    QLabel* m_message = nullptr;
    CustomActionButton* m_submit = nullptr;
    bool m_finishing = false;
};

} // namespace brakenvale
