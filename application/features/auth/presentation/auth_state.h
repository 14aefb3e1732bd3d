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
    std::optional<bool> isAppInitialized;
    std::optional<AuthStatus> status;
    std::optional<QString> errorMessage;
    std::shared_ptr<const QList<ServerData>> serverData;
    std::shared_ptr<const UserData> userData;
    std::optional<QList<ManagedAccount>> managedAccounts;
    std::optional<QString> sessionServerId;
    std::optional<QString> sessionServerLogo;
    std::optional<int> triggerSettingsRevision;
    std::optional<QString> mfaUsername;
    std::optional<QString> pendingLoginUserName;
    std::optional<qint64> pendingLoginServerId;
    std::optional<bool> pendingLoginIsSwitchAccount;
    std::optional<bool> mfaSubmitting;
    std::optional<bool> serverSearchFailed;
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
    std::optional<bool> isAppInitialized;
    AuthStatus status = AuthStatus::initial;
    std::optional<QString> errorMessage;
    std::shared_ptr<const QList<ServerData>> serverData;
    std::shared_ptr<const UserData> userData;
    std::optional<QList<ManagedAccount>> managedAccounts;
    std::optional<QString> sessionServerId;
    std::optional<QString> sessionServerLogo;
    int triggerSettingsRevision = 0;
    std::optional<QString> mfaUsername;
    std::optional<QString> pendingLoginUserName;
    std::optional<qint64> pendingLoginServerId;
    bool pendingLoginIsSwitchAccount = false;
    bool mfaSubmitting = false;
    // The last server search got no usable answer (no reply, a refusal or an unreadable list).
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
