#pragma once

#include "core/errors/result.h"
#include "features/auth/domain/managed_account.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace brakenvale {

class AuthService;
class DatabaseHelper;
class HiveStorage;
struct AuthSessionHooks;

// One account to save, as the sign-in or the manage-accounts screen gives it.
struct SavedAccountEntry {
    QString accessToken{};
    QString displayName{};
    QString password{};
    QString role{};
    QString serverId{};
    QString logo{};
    QString userName{};
};

// Which saved row belongs to the signed-in session: the user name without regard to case and
// the session's server id.
struct SessionAccountKey {
    QString userName{};
    QString serverId{};
};

// Where a saved account without a logo of its own finds one.
struct SavedAccountLogoSources {
    QString sessionServerId{};
    QString sessionLogo{};
    QHash<QString, QString> logosByServerId{}; // from the last server search
};

// The outcome of signing one saved account out.
struct SavedAccountSignOut {
    enum class Outcome {
        signedOut,   // signed out at the server and forgotten
        onlyAccount, // refused: the only saved account stays
        notFound,    // no saved row has the id
    };
    Outcome outcome = Outcome::signedOut;
    bool wasSession = false; // the row was the signed-in session's
};

// The outcome of forgetting the session's saved account.
struct SavedAccountRemoval {
    bool refusedOnlyAccount = false;
    QList<ManagedAccount> accounts{}; // what is saved afterwards (without secrets)
};

// The saved accounts of the manage-accounts screen: one row per user name and server in the
// database helper, whose password and token live in the credential store. Lists handed out
// carry no secrets. A step that awaits stops when `stillCurrent` says its attempt is over (a
// sign-out, a closed screen); what it returns then is not used.
class SavedAccounts {
public:
    using StillCurrent = std::function<bool()>;

    // `database` and `storage` may be null (no saved accounts in this engine).
    SavedAccounts(AuthService& service, std::shared_ptr<DatabaseHelper> database, std::shared_ptr<HiveStorage> storage,
                  const AuthSessionHooks& hooks);

    // Every readable row, without secrets; a row that cannot be read is skipped, a failed
    // read gives none.
    QCoro::Task<QList<ManagedAccount>> load();
    // Saves (or replaces) the row of `entry`; an empty logo keeps the one saved for the same
    // user and server. The list afterwards.
    QCoro::Task<QList<ManagedAccount>> save(SavedAccountEntry entry);
    // Gives every row of `serverId` the logo.
    QCoro::Task<> updateLogo(QString logo, QString serverId);
    // Fills the logo of rows without one from `sources`; the list read again when one changed.
    QCoro::Task<QList<ManagedAccount>> backfillLogos(QList<ManagedAccount> accounts, SavedAccountLogoSources sources);
    // The password saved with the first row (empty when none).
    QCoro::Task<QString> firstSavedPassword();

    // Saves the session's account again (the save at sign-in may have failed) with the
    // session's current token and role; an existing row keeps its saved password.
    QCoro::Task<Result<QList<ManagedAccount>>> saveSessionAccount(SessionAccountKey session, QString displayName,
                                                                  QString logo, StillCurrent stillCurrent);
    // Forgets the session's saved row; the session goes on. Refused for the only saved row.
    QCoro::Task<Result<SavedAccountRemoval>> forgetSessionAccount(SessionAccountKey session, StillCurrent stillCurrent);
    // Signs the saved account `accountId` out at the server and forgets its row. The session's
    // own row signs out with the session's tokens; another row with a token of its own (a
    // throw-away sign-in when it has none saved), never touching the session's tokens.
    // `sessionEnding` is told just before the session's own row signs out at the server.
    QCoro::Task<Result<SavedAccountSignOut>> signOutAccount(QString accountId, SessionAccountKey session,
                                                            StillCurrent stillCurrent,
                                                            std::function<void()> sessionEnding = {});
    // Signs another saved account out with a token of its own.
    QCoro::Task<Result<Unit>> signOutOtherAccount(ManagedAccount account);

    static std::optional<QString> resolveLogo(const QString& serverId, const QHash<QString, QString>& logosByServerId,
                                              const QString& sessionServerId, const QString& sessionLogo,
                                              const QString& accountLogo);

private:
    AuthService& m_service;
    std::shared_ptr<DatabaseHelper> m_database;
    std::shared_ptr<HiveStorage> m_storage;
    const AuthSessionHooks& m_hooks;
};

} // namespace brakenvale
