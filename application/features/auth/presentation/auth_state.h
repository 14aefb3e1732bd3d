#pragma once

#include "features/auth/domain/managed_account.h"
#include "features/auth/domain/server_data.h"
#include "features/auth/domain/user_data.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace brakenvale {

enum class AuthStatus {
    initial,
    loading,
    loadingServer, // reserved: the server pickers show their loading form
    loggedIn,
    failure,
    exception, // reserved: shown like failure
    mfaRequired,
    mustChangePassword,
    unauthenticated,
};

// A change of AuthState: every input left empty keeps its field; a clearing switch empties its
// field whatever input is given for it.
struct AuthStateChange {
    std::optional<bool> isAppInitialized{};
    std::optional<AuthStatus> status{};
    std::optional<QString> errorMessage{};
    std::shared_ptr<const QList<ServerData>> serverData{};
    std::shared_ptr<const UserData> userData{};
    std::optional<QList<ManagedAccount>> managedAccounts{};
    std::optional<QString> sessionServerId{};
    std::optional<QString> sessionServerLogo{};
    std::optional<int> triggerSettingsRevision{};
    std::optional<QString> mfaUsername{};
    std::optional<QString> pendingLoginUserName{};
    std::optional<qint64> pendingLoginServerId{};
    std::optional<bool> pendingLoginIsSwitchAccount{};
    std::optional<bool> mfaSubmitting{};
    std::optional<bool> signOutInProgress{};
    std::optional<bool> serverSearchFailed{};
    bool clearServerData = false;
    bool clearErrorMessage = false;
    bool clearUserData = false;
    bool clearSessionServerId = false;
    bool clearSessionServerLogo = false;
    bool clearMfaPending = false;
};

// The one value that says whether somebody is signed in, as whom, on which trading server, and
// where the sign-in flow stands. The signed-in user and the server list are shared read-only
// records compared by identity; saved accounts are held without their password and token, and
// the secrets of a pending one-time-code step stay inside the controller.
struct AuthState {
    std::optional<bool> isAppInitialized{};
    AuthStatus status = AuthStatus::initial;
    std::optional<QString> errorMessage{};
    std::shared_ptr<const QList<ServerData>> serverData{};
    std::shared_ptr<const UserData> userData{};
    std::optional<QList<ManagedAccount>> managedAccounts{};
    std::optional<QString> sessionServerId{};
    std::optional<QString> sessionServerLogo{};
    int triggerSettingsRevision = 0;
    std::optional<QString> mfaUsername{};
    std::optional<QString> pendingLoginUserName{};
    std::optional<qint64> pendingLoginServerId{};
    bool pendingLoginIsSwitchAccount = false;
    bool mfaSubmitting = false;
    // A sign-out is still ending (it waits up to 2 s for the server): a sign-in sent meanwhile
    // starts once it has ended, and the sign-in screens can say that it is ending.
    bool signOutInProgress = false;
    // The latest server search got no list (no answer, a refusal or an unreadable reply); the
    // servers offered before it are kept. Cleared by the next list that arrives and by a change
    // of environment.
    bool serverSearchFailed = false;

    AuthState copyWith(const AuthStateChange& change) const;

    bool isClientSession() const;
    bool isMasterSession() const;
    bool isAdminOrSuperAdminSession() const;
    bool allowsBinaryTrading() const;

    bool operator==(const AuthState&) const = default;

private:
    bool hasSession() const;
};

} // namespace brakenvale
