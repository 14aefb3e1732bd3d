#pragma once

#include <QString>

class QWidget;

namespace brakenvale {

// Opens the change-password dialog in its reset form for another user: no current password,
// the user's auth id, and the choice of password type when asked for. The staff screens that
// reset a user's password reach the dialog only through this.
class PasswordResetOpener {
public:
    virtual ~PasswordResetOpener() = default;
    virtual void open(QWidget* context, const QString& userName, const QString& authId, bool showPasswordType) = 0;
};

} // namespace brakenvale
