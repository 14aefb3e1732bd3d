#pragma once

#include <QWidget>

#include <chrono>
#include <functional>

namespace brakenvale {

class ChangePasswordBloc;
class ChangePasswordContent;

struct ChangePasswordPageOptions {
    bool clientSession = false;                      // a client session also picks the password type
    std::function<ChangePasswordBloc*()> makeBloc{}; // a new state holder for the page, taken over
    std::function<void()> signOut{};
    std::chrono::milliseconds signOutDelay{1500};
};

// The body of the tools page "Change Password": a centred card in which the signed-in user
// changes their own password; a success ends the session after `signOutDelay` while the page
// is still shown.
class ChangePasswordPage : public QWidget {
    Q_OBJECT
public:
    explicit ChangePasswordPage(ChangePasswordPageOptions options, QWidget* parent = nullptr);

    ChangePasswordContent* form() const { return m_form; }

private:
    ChangePasswordContent* m_form = nullptr;
};

} // namespace brakenvale
