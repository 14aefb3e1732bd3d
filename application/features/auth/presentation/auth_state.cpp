/*
 * Merges partial changes into a new AuthState and answers which kind of session is running.
 * copyWith works on a copy in two passes, inputs first and clearing switches second, and leaves
 * the original untouched. The role queries share one path: hasSession must hold, then the user's
 * role part is flattened and judged by UserRoles.
 */
#include "features/auth/presentation/auth_state.h"

#include "core/utils/user_roles.h"

namespace brakenvale {
namespace {

template <class T>
void take(T& field, const std::optional<T>& input) {
    if (input)
        field = *input;
}

// Chosen for fields that are optional themselves. An empty input keeps the field instead of
// emptying it, which is why emptying needs the separate switches; an input holding an empty string
// still counts as given and overwrites.
template <class T>
void take(std::optional<T>& field, const std::optional<T>& input) {
    if (input)
        field = input;
}

} // namespace

AuthState AuthState::copyWith(const AuthStateChange& change) const {
    AuthState next = *this;
    take(next.isAppInitialized, change.isAppInitialized);
    take(next.status, change.status);
    take(next.errorMessage, change.errorMessage);
    // Only the pointer is replaced, so copies of the state share one list. A pointer to an empty
    // list is not null and does replace the old list.
    if (change.serverData)
        next.serverData = change.serverData;
    if (change.userData)
        next.userData = change.userData;
    take(next.managedAccounts, change.managedAccounts);
    take(next.sessionServerId, change.sessionServerId);
    take(next.sessionServerLogo, change.sessionServerLogo);
    take(next.triggerSettingsRevision, change.triggerSettingsRevision);
    take(next.mfaUsername, change.mfaUsername);
    take(next.pendingLoginUserName, change.pendingLoginUserName);
    take(next.pendingLoginServerId, change.pendingLoginServerId);
    take(next.pendingLoginIsSwitchAccount, change.pendingLoginIsSwitchAccount);
    take(next.mfaSubmitting, change.mfaSubmitting);
    take(next.signOutInProgress, change.signOutInProgress);
    take(next.serverSearchFailed, change.serverSearchFailed);
    // The clearing switches must stay below the inputs: a change with both an errorMessage and
    // clearErrorMessage first sets the text, then drops it.
    if (change.clearServerData)
        next.serverData.reset();
    if (change.clearErrorMessage)
        next.errorMessage.reset();
    if (change.clearUserData)
        next.userData.reset();
    if (change.clearSessionServerId)
        next.sessionServerId.reset();
    if (change.clearSessionServerLogo)
        next.sessionServerLogo.reset();
    // The pending one-time-code fields go together, so no user name or server of an abandoned
    // attempt stays behind. The status is not touched; the change has to set it itself.
    if (change.clearMfaPending) {
        next.mfaUsername.reset();
        next.pendingLoginUserName.reset();
        next.pendingLoginServerId.reset();
        next.pendingLoginIsSwitchAccount = false;
        next.mfaSubmitting = false;
    }
    return next;
}

// User data alone is not enough: while the status is loading or failure the record may still be
// present, yet every role query answers false.
bool AuthState::hasSession() const {
    return (status == AuthStatus::loggedIn || status == AuthStatus::mustChangePassword) && userData;
}

namespace {

struct RoleView {
    QString role;
    bool isClient = false;
    bool isMaster = false;
    bool isAdmin = false;
    bool isSuperadmin = false;
};

// Without a role part the role is empty and all flags are false, and a single missing field falls
// back the same way, so UserRoles never meets an absent value.
RoleView roleOf(const UserData& user) {
    RoleView view;
    if (const auto& part = user.userRoleResponse()) {
        view.role = part->role.value_or(QString());
        view.isClient = part->isClient.value_or(false);
        view.isMaster = part->isMaster.value_or(false);
        view.isAdmin = part->isAdmin.value_or(false);
        view.isSuperadmin = part->isSuperadmin.value_or(false);
    }
    return view;
}

} // namespace

bool AuthState::isClientSession() const {
    if (!hasSession())
        return false;
    const RoleView r = roleOf(*userData);
    return UserRoles::isClientSessionRole(r.role, r.isClient);
}

bool AuthState::isMasterSession() const {
    if (!hasSession())
        return false;
    const RoleView r = roleOf(*userData);
    return UserRoles::isMasterSessionRole(r.role, r.isMaster);
}

bool AuthState::isAdminOrSuperAdminSession() const {
    if (!hasSession())
        return false;
    const RoleView r = roleOf(*userData);
    return UserRoles::isAdminOrSuperAdminSessionRole(r.role, r.isAdmin, r.isSuperadmin);
}

// The flags go in the order admin, client, superadmin. All are plain bools, so a swapped pair
// would still compile and quietly change the answer.
bool AuthState::allowsBinaryTrading() const {
    if (!hasSession())
        return false;
    const RoleView r = roleOf(*userData);
    return UserRoles::allowsBinaryTradingSession(r.role, r.isAdmin, r.isClient, r.isSuperadmin);
}

} // namespace brakenvale
