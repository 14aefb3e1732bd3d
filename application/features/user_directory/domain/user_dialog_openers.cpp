/*
 * Binds one user and one widget to the access and edit openers, as callbacks the details dialog
 * can run later. An opener already gone leaves its callback empty, and one that goes later is
 * noticed when the callback runs.
 */
#include "features/user_directory/domain/user_dialog_openers.h"

#include <QPointer>
#include <QWidget>

namespace brakenvale {

UserDetailsDialogActions userDetailsDialogActions(QWidget* context, const User& user,
                                                  std::weak_ptr<UserUpdateAccessOpener> access,
                                                  std::weak_ptr<UserEditFlowOpener> edit,
                                                  std::function<void()> onDone) {
    UserDetailsDialogActions actions;
    const QPointer<QWidget> at(context);
    // Replaced by an empty function when none was given, so the openers receive one that can be
    // called.
    const std::function<void()> done = onDone ? std::move(onDone) : std::function<void()>([] {});
    if (!access.expired())
        actions.onAction = [access, at, user, done] {
            if (std::shared_ptr<UserUpdateAccessOpener> opener = access.lock(); opener && at)
                opener->open(at, user, done);
        };
    if (!edit.expired())
        actions.onEdit = [edit, at, user, done] {
            if (std::shared_ptr<UserEditFlowOpener> opener = edit.lock(); opener && at)
                opener->open(at, user, done);
        };
    return actions;
}

} // namespace brakenvale
