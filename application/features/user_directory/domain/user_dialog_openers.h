#pragma once

#include "features/hierarchy/domain/user_hierarchy.h"

#include <functional>
#include <memory>

class QWidget;

namespace brakenvale {

// What the user details dialog offers besides the details: "Action" (the access dialog) and
// "Edit" (the edit wizard) of the user shown.
struct UserDetailsDialogActions {
    std::function<void()> onAction{};
    std::function<void()> onEdit{};
};

// Opens one user's details over `context`. The user screens reach the details dialog only
// through this; without a registered opener a row's tap does nothing.
class UserDetailsDialogOpener {
public:
    virtual ~UserDetailsDialogOpener() = default;
    virtual void open(QWidget* context, const User& user, bool isMainMaster, UserDetailsDialogActions actions) = 0;
};

// Opens the "Update Access" dialog of a user; `onUpdated` runs after a change was saved.
class UserUpdateAccessOpener {
public:
    virtual ~UserUpdateAccessOpener() = default;
    virtual void open(QWidget* context, const User& user, std::function<void()> onUpdated) = 0;
};

// Opens the edit wizard of a user's kind; `onCompleted` runs when the wizard saved.
class UserEditFlowOpener {
public:
    virtual ~UserEditFlowOpener() = default;
    virtual void open(QWidget* context, const User& user, std::function<void()> onCompleted) = 0;
};

// The openers a screen was given; any of them may be missing.
struct UserDialogOpeners {
    UserDetailsDialogOpener* details = nullptr;
    UserUpdateAccessOpener* updateAccess = nullptr;
    UserEditFlowOpener* edit = nullptr;
};

// The details dialog's "Action" (the access dialog) and "Edit" (the edit wizard) for `user`, opened
// over `context` through the openers that are still there; `onDone` runs after a saved change.
// Each is left out when its opener is missing, and does nothing once `context` is gone.
UserDetailsDialogActions userDetailsDialogActions(QWidget* context, const User& user,
                                                  std::weak_ptr<UserUpdateAccessOpener> access,
                                                  std::weak_ptr<UserEditFlowOpener> edit,
                                                  std::function<void()> onDone = {});

} // namespace brakenvale
