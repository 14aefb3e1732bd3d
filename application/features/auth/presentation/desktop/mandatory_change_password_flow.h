#pragma once

#include "features/auth/presentation/desktop/sign_in_actions.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace brakenvale {

// Forces the password change right after a sign-in that demands it, once per user between two
// sign-outs however often the sign-in page is rebuilt or the status repeats. One per process,
// owned by the composition root; the sign-in controller calls `forget` at sign-out and whenever
// it clears the local session.
class MandatoryChangePasswordFlow {
public:
    // Opens the dialog for the user and the name to display.
    using Opener = std::function<void(QWidget* context, const PasswordPromptUser& user, const QString& displayName)>;

    explicit MandatoryChangePasswordFlow(Opener opener) : m_opener(std::move(opener)) {}

    // After the next event turn, opens the dialog when `mustChange` holds, a user is given,
    // `context` is still there and on screen, and this user has not been prompted yet.
    void showIfNeeded(QWidget* context, bool mustChange, const std::optional<PasswordPromptUser>& user);
    void forget() { m_lastPromptedUserId.reset(); }

    const std::optional<QString>& lastPromptedUserId() const { return m_lastPromptedUserId; }
    // The user name, else the name, trimmed.
    static QString displayName(const PasswordPromptUser& user);

private:
    Opener m_opener;
    std::optional<QString> m_lastPromptedUserId;
};

} // namespace brakenvale
