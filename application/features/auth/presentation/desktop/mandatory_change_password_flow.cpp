#include "features/auth/presentation/desktop/mandatory_change_password_flow.h"

#include <QTimer>

namespace brakenvale {

QString MandatoryChangePasswordFlow::displayName(const PasswordPromptUser& user) {
    const QString userName = user.userName.trimmed();
    return userName.isEmpty() ? user.name.trimmed() : userName;
}

void MandatoryChangePasswordFlow::showIfNeeded(QWidget* context, bool mustChange,
                                               const std::optional<PasswordPromptUser>& user) {
    if (!mustChange || !user || !context)
        return;
    const QString key = user->userId.trimmed();
    if (!key.isEmpty() && m_lastPromptedUserId == key)
        return;
    QPointer<QWidget> guard(context);
    const PasswordPromptUser prompted = *user;
    QTimer::singleShot(0, context, [this, guard, prompted, key] {
        // A page that has gone or was switched away meanwhile prompts nobody.
        if (!guard || !guard->isVisible())
            return;
        // A second request queued in the same turn for this user opens nothing more.
        if (!key.isEmpty() && m_lastPromptedUserId == key)
            return;
        if (!key.isEmpty())
            m_lastPromptedUserId = key;
        if (m_opener)
            m_opener(guard, prompted, displayName(prompted));
    });
}

} // namespace brakenvale
