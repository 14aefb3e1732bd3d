/*
 * Reads and writes the saved-account rows through the database helper and signs accounts out at
 * the server. Database rows turn into ManagedAccount values in one reader; load strips the secrets
 * before it hands a list out, while the sign-out and session-save paths read the rows themselves
 * because they need the saved password or token. The session's row is found by user name and
 * server id. The session operations take a StillCurrent callback and consult it between a wait and
 * the next step; once it says no they return a default success value, not a failure, so the caller
 * must discard it.
 */
#include "features/auth/presentation/saved_accounts.h"

#include "core/storage/database_helper.h"
#include "core/storage/hive_storage.h"
#include "features/auth/domain/auth_logging.h"
#include "features/auth/domain/auth_service.h"
#include "features/auth/domain/login_response.h"
#include "features/auth/presentation/auth_flow_support.h"
#include "features/auth/presentation/auth_session_hooks.h"

#include <QJsonObject>
#include <QVariantMap>

namespace brakenvale {

using namespace auth_flow;

namespace {

// The column names of the row serve as the JSON keys, so a column has to keep the name that
// ManagedAccount::fromJson looks for.
Result<ManagedAccount> readSavedAccountRow(const QVariantMap& row) {
    return ManagedAccount::fromJson(QJsonObject::fromVariantMap(row));
}

// Both sides are normalised here, so callers may pass raw text: " bob " on server "12 " matches
// "BOB" on "12". Server ids are compared as text, so "012" and "12" count as different servers.
bool isSessionRow(const ManagedAccount& account, const SessionAccountKey& session) {
    return account.userName.trimmed().toUpper() == session.userName.trimmed().toUpper() &&
           account.serverId.trimmed() == session.serverId.trimmed();
}

// The session's saved row among `rows`, read up to the match; a row before it that cannot be
// read fails the search.
Result<std::optional<ManagedAccount>> findSessionRow(const QList<QVariantMap>& rows, const SessionAccountKey& session) {
    // An empty optional in a successful Result means that no row matches; callers have to tell it
    // apart from a failed Result.
    std::optional<ManagedAccount> none;
    // A key with a blank half names no session. Without this test a wholly blank key would match a
    // row whose own name and server are blank.
    if (session.userName.trimmed().isEmpty() || session.serverId.trimmed().isEmpty())
        return none;
    for (const QVariantMap& row : rows) {
        Result<ManagedAccount> account = readSavedAccountRow(row);
        // load skips such a row, but here a skip could report "no match" for a row that is the
        // session's own, and saveSessionAccount would then save that account with an empty
        // password.
        if (account.isFailure())
            return account.failure();
        // The first match ends the search, so if two rows fit, the order given by getAllUsers
        // decides.
        if (isSessionRow(account.value(), session))
            return std::optional<ManagedAccount>(std::move(account).value());
    }
    return none;
}

// A refusal travels as a successful Result with an outcome, not as a Failure, so callers must look
// at `outcome` before they treat the account as signed out.
Result<SavedAccountSignOut> signOutRefusal(SavedAccountSignOut::Outcome outcome) {
    SavedAccountSignOut out;
    out.outcome = outcome;
    return out;
}

// Used where the server's refusal must not stop the local removal: signOutOtherAccount logs it
// here and still reports success, and signOutAccount then goes on to delete the row.
void warnLogoutContinuing(const Failure& failure) {
    authWarn(QStringLiteral("Logout API error for managed account (continuing): ") + failure.message());
}

} // namespace

// The service and the hooks are held by reference and must outlive this object; the database and
// the storage are shared. A hook is looked up when it is needed, so one set after construction is
// used too.
SavedAccounts::SavedAccounts(AuthService& service, std::shared_ptr<DatabaseHelper> database,
                             std::shared_ptr<HiveStorage> storage, const AuthSessionHooks& hooks)
    : m_service(service), m_database(std::move(database)), m_storage(std::move(storage)), m_hooks(hooks) {}

// The sources are asked in a fixed order: the account's own logo, the map, then the session's
// logo. For an account without a logo on server "7", a map entry "7" gives its logo; with no such
// entry the session's logo is used, but only if the session is on server "7" as well.
std::optional<QString> SavedAccounts::resolveLogo(const QString& serverId,
                                                  const QHash<QString, QString>& logosByServerId,
                                                  const QString& sessionServerId, const QString& sessionLogo,
                                                  const QString& accountLogo) {
    if (auto own = nonBlank(accountLogo))
        return own;
    const QString server = serverId.trimmed();
    // A blank server id must not get further, because it would equal a blank session server id and
    // take over that session's logo.
    if (!server.isEmpty()) {
        // The lookup uses the trimmed id, so the keys of the map have to be trimmed ids. A missing
        // key gives an empty string and falls through to the session's logo.
        if (auto mapped = nonBlank(logosByServerId.value(server)))
            return mapped;
        if (sessionServerId.trimmed() == server)
            return nonBlank(sessionLogo);
    }
    return std::nullopt;
}

QCoro::Task<QList<ManagedAccount>> SavedAccounts::load() {
    QList<ManagedAccount> out;
    if (!m_database)
        co_return out;
    const Result<QList<QVariantMap>> rows = co_await m_database->getAllUsers();
    if (rows.isFailure()) {
        // The caller sees the same empty list for a failed read as for an empty table; only the
        // log tells them apart.
        authWarn(QStringLiteral("Load managed accounts: ") + rows.failure().message());
        co_return out;
    }
    for (const QVariantMap& row : rows.value()) {
        const Result<ManagedAccount> account = readSavedAccountRow(row);
        // The password and token are removed at this point, so code that needs them has to go to
        // getAllUsers, as firstSavedPassword and signOutAccount do.
        if (account.isOk())
            out.append(account.value().withoutSecrets());
        else
            authWarn(QStringLiteral("Saved account skipped: ") + account.failure().message());
    }
    co_return out;
}

// The entry is taken by value because the coroutine still uses it after its first wait, when an
// object of the caller's might be gone.
QCoro::Task<QList<ManagedAccount>> SavedAccounts::save(SavedAccountEntry entry) {
    if (!m_database) {
        QList<ManagedAccount> none;
        co_return none;
    }
    QString chosenLogo = entry.logo.trimmed();
    if (chosenLogo.isEmpty()) {
        // The earlier logo has to be looked up before insertUser, which may replace the row that
        // holds it. The list without secrets is enough for this.
        const QList<ManagedAccount> existing = co_await load();
        const SessionAccountKey key{entry.userName, entry.serverId};
        for (const ManagedAccount& account : existing) {
            if (isSessionRow(account, key)) {
                chosenLogo = account.serverLogo.value_or(QString()).trimmed();
                break;
            }
        }
    }
    QVariantMap row;
    // These three columns are written as given, even when empty; the ones below are left out when
    // blank. An empty password in the entry therefore reaches the row as an empty password.
    row.insert(QStringLiteral("userName"), entry.userName);
    row.insert(QStringLiteral("userPass"), entry.password);
    row.insert(QStringLiteral("serverId"), entry.serverId);
    if (auto v = nonBlank(entry.displayName))
        row.insert(QStringLiteral("displayName"), *v);
    if (auto v = nonBlank(entry.role))
        row.insert(QStringLiteral("role"), *v);
    if (auto v = nonBlank(entry.accessToken))
        row.insert(QStringLiteral("accessToken"), *v);
    if (!chosenLogo.isEmpty())
        row.insert(QStringLiteral("serverLogo"), chosenLogo);
    const Result<qint64> inserted = co_await m_database->insertUser(row);
    // A failed insert is logged and not returned, so a sign-in that saves its account here carries
    // on without it.
    if (inserted.isFailure())
        authWarn(QStringLiteral("Save managed account on login: ") + inserted.failure().message());
    else if (!chosenLogo.isEmpty() && m_hooks.prefetchLogo)
        m_hooks.prefetchLogo(chosenLogo);
    // Read again instead of patched in memory, so the list shows what the database really holds,
    // also after a failed insert.
    QList<ManagedAccount> accounts = co_await load();
    co_return accounts;
}

QCoro::Task<> SavedAccounts::updateLogo(QString logo, QString serverId) {
    const QString l = logo.trimmed();
    const QString s = serverId.trimmed();
    // A blank logo is turned away so that it cannot wipe the logos already saved for the server.
    if (l.isEmpty() || s.isEmpty() || !m_database)
        co_return;
    QVariantMap values;
    values.insert(QStringLiteral("serverLogo"), l);
    // The filter looks at the server id alone, so a different logo saved earlier is overwritten
    // too; backfillLogos, in contrast, only fills gaps.
    const Result<int> updated =
        co_await m_database->updateRecords(values, DatabaseHelper::AccountFilter::serverId, variantList(s));
    if (updated.isFailure())
        authWarn(QStringLiteral("Update managed account logos: ") + updated.failure().message());
    else if (m_hooks.prefetchLogo)
        m_hooks.prefetchLogo(l);
}

// Walks the given list and updates the database row by row, then reads the list once. With three
// accounts of which only the second lacks a logo, on server "7", and a source for "7", that makes
// one update and one read.
QCoro::Task<QList<ManagedAccount>> SavedAccounts::backfillLogos(QList<ManagedAccount> accounts,
                                                                SavedAccountLogoSources sources) {
    bool changed = false;
    for (const ManagedAccount& account : accounts) {
        if (!account.serverLogo.value_or(QString()).trimmed().isEmpty())
            continue;
        // The last argument is empty because the account was just found to have no logo, so only
        // the map or the session can supply one.
        const auto logo =
            resolveLogo(account.serverId, sources.logosByServerId, sources.sessionServerId, sources.sessionLogo, {});
        if (!logo || !m_database)
            continue;
        // Set for the attempt, before its result is known; after a failed update the list is
        // simply read again without a change.
        changed = true;
        QVariantMap values;
        values.insert(QStringLiteral("serverLogo"), *logo);
        // The filter values go in the order of the filter's name, user name first. Other users of
        // the same server are not touched by this update.
        const Result<int> updated =
            co_await m_database->updateRecords(values, DatabaseHelper::AccountFilter::userNameAndServerId,
                                               variantList(account.userName.trimmed(), account.serverId));
        if (updated.isFailure())
            authWarn(QStringLiteral("Backfill managed account logo: ") + updated.failure().message());
        else if (m_hooks.prefetchLogo)
            m_hooks.prefetchLogo(*logo);
    }
    if (!changed)
        co_return accounts;
    QList<ManagedAccount> reread = co_await load();
    co_return reread;
}

// Reads the raw rows because load has removed the passwords. A failed read gives the same empty
// text as an empty table, and "first" means first in the order of getAllUsers.
QCoro::Task<QString> SavedAccounts::firstSavedPassword() {
    QString password;
    if (!m_database)
        co_return password;
    const Result<QList<QVariantMap>> rows = co_await m_database->getAllUsers();
    if (rows.isOk() && !rows.value().isEmpty())
        password = rows.value().first().value(QStringLiteral("userPass")).toString();
    co_return password;
}

// `stillCurrent` must hold a function, since calling an empty std::function throws.
QCoro::Task<Result<QList<ManagedAccount>>> SavedAccounts::saveSessionAccount(SessionAccountKey session,
                                                                             QString displayName, QString logo,
                                                                             StillCurrent stillCurrent) {
    const QString userName = session.userName.trimmed();
    const QString serverId = session.serverId.trimmed();
    if (userName.isEmpty() || serverId.isEmpty() || !m_database) {
        Result<QList<ManagedAccount>> refused = UnknownFailure(QStringLiteral("No signed-in account."));
        co_return refused;
    }
    const SessionAccountKey key{userName, serverId};
    const Result<QList<QVariantMap>> rows = co_await m_database->getAllUsers();
    // Asked before the read's own failure is looked at, so an attempt that is over does not report
    // an error.
    if (!stillCurrent()) {
        QList<ManagedAccount> dropped;
        co_return dropped;
    }
    if (rows.isFailure()) {
        Result<QList<ManagedAccount>> failed = rows.failure();
        co_return failed;
    }
    const Result<std::optional<ManagedAccount>> existing = findSessionRow(rows.value(), key);
    if (existing.isFailure()) {
        Result<QList<ManagedAccount>> failed = existing.failure();
        co_return failed;
    }
    SavedAccountEntry entry;
    // A missing token or role becomes empty text here, and save then leaves that column out of the
    // row.
    entry.accessToken = storedText(m_storage.get(), Keys::authToken).value_or(QString());
    entry.displayName = displayName;
    // save writes the password column in every case, so the saved one has to be carried over or it
    // would be lost. With no row yet the account is saved with an empty password, and a later
    // signOutOtherAccount depends on its token.
    entry.password = existing.value() ? existing.value()->userPass : QString();
    entry.role = storedText(m_storage.get(), Keys::userRole).value_or(QString());
    entry.serverId = serverId;
    entry.logo = logo;
    entry.userName = userName;
    QList<ManagedAccount> accounts = co_await save(entry);
    co_return accounts;
}

QCoro::Task<Result<SavedAccountRemoval>> SavedAccounts::forgetSessionAccount(SessionAccountKey session,
                                                                             StillCurrent stillCurrent) {
    if (!m_database) {
        Result<SavedAccountRemoval> failed = UnknownFailure(QStringLiteral("Account not found."));
        co_return failed;
    }
    const Result<QList<QVariantMap>> rows = co_await m_database->getAllUsers();
    if (!stillCurrent()) {
        SavedAccountRemoval dropped;
        co_return dropped;
    }
    if (rows.isFailure()) {
        Result<SavedAccountRemoval> failed = rows.failure();
        co_return failed;
    }
    // Raw rows are counted before any is parsed, so an unreadable one counts as well. An empty
    // table is refused in the same way as a single row.
    if (rows.value().size() <= 1) {
        SavedAccountRemoval refused;
        refused.refusedOnlyAccount = true;
        co_return refused;
    }
    const Result<std::optional<ManagedAccount>> target = findSessionRow(rows.value(), session);
    if (target.isFailure()) {
        Result<SavedAccountRemoval> failed = target.failure();
        co_return failed;
    }
    bool idOk = false;
    // Three cases leave idOk false and end in the failure below: no matching row, a row without an
    // id, and an id that is not a number. The text "42" gives 42 and sets idOk.
    const qint64 rowId = target.value() ? target.value()->id.value_or(QString()).toLongLong(&idOk) : 0;
    if (!idOk) {
        Result<SavedAccountRemoval> failed = UnknownFailure(QStringLiteral("Account not found."));
        co_return failed;
    }
    const Result<Unit> deleted = co_await m_database->deleteUser(rowId);
    // The row has been deleted by now whatever this says; only the answer is dropped.
    if (!stillCurrent()) {
        SavedAccountRemoval dropped;
        co_return dropped;
    }
    if (deleted.isFailure()) {
        Result<SavedAccountRemoval> failed = deleted.failure();
        co_return failed;
    }
    SavedAccountRemoval removed;
    removed.accounts = co_await load();
    co_return removed;
}

QCoro::Task<Result<SavedAccountSignOut>> SavedAccounts::signOutAccount(QString accountId, SessionAccountKey session,
                                                                       StillCurrent stillCurrent,
                                                                       std::function<void()> sessionEnding) {
    if (!m_database) {
        Result<SavedAccountSignOut> failed = UnknownFailure(QStringLiteral("Account not found."));
        co_return failed;
    }
    const Result<QList<QVariantMap>> rowsRead = co_await m_database->getAllUsers();
    if (!stillCurrent()) {
        SavedAccountSignOut dropped;
        co_return dropped;
    }
    if (rowsRead.isFailure()) {
        Result<SavedAccountSignOut> failed = rowsRead.failure();
        co_return failed;
    }
    // All rows are parsed before anything is signed out, so one unreadable row fails the call
    // while the server and the database are still untouched.
    QList<ManagedAccount> rows;
    for (const QVariantMap& row : rowsRead.value()) {
        Result<ManagedAccount> account = readSavedAccountRow(row);
        if (account.isFailure()) {
            Result<SavedAccountSignOut> failed = account.failure();
            co_return failed;
        }
        rows.append(std::move(account).value());
    }
    if (rows.size() <= 1)
        co_return signOutRefusal(SavedAccountSignOut::Outcome::onlyAccount);
    const QString sessionUser = session.userName.trimmed();
    std::optional<ManagedAccount> target;
    std::optional<ManagedAccount> sessionRow;
    // One pass looks for both rows and keeps the first match of each; they may be the same row,
    // which is tested below. A blank session user name means that no row can be the session's.
    for (const ManagedAccount& row : rows) {
        if (row.id.value_or(QString()) == accountId && !target)
            target = row;
        if (!sessionUser.isEmpty() && !sessionRow && isSessionRow(row, session))
            sessionRow = row;
    }
    if (!target)
        co_return signOutRefusal(SavedAccountSignOut::Outcome::notFound);
    SavedAccountSignOut out;
    out.wasSession = sessionRow && sessionRow->id == target->id;

    // The session's own sign-out goes on to the delete even if the server refuses it. For another
    // account a failure here ends the call and its row stays.
    if (out.wasSession) {
        if (sessionEnding)
            sessionEnding();
        const Result<Unit> done = co_await m_service.logout();
        // The outcome still reads signedOut at this point although the row has not been deleted,
        // so it says nothing once the attempt is over.
        if (!stillCurrent())
            co_return SavedAccountSignOut(out);
        if (done.isFailure())
            authWarn(QStringLiteral("Logout API error (continuing local clear): ") + done.failure().message());
    } else {
        const Result<Unit> done = co_await signOutOtherAccount(*target);
        if (!stillCurrent())
            co_return SavedAccountSignOut(out);
        if (done.isFailure()) {
            Result<SavedAccountSignOut> failed = done.failure();
            co_return failed;
        }
    }
    // The delete comes last because the row holds the token and password that a second attempt
    // would need if the server step failed.
    bool idOk = false;
    const qint64 rowId = accountId.toLongLong(&idOk);
    if (idOk) {
        const Result<Unit> deleted = co_await m_database->deleteUser(rowId);
        if (!stillCurrent())
            co_return SavedAccountSignOut(out);
        if (deleted.isFailure()) {
            Result<SavedAccountSignOut> failed = deleted.failure();
            co_return failed;
        }
    }
    co_return SavedAccountSignOut(out);
}

// Succeeds as soon as a token was found to sign out with, even if the server refuses that
// sign-out. It fails only when no token can be had: credentials are missing or the sign-in does
// not work.
QCoro::Task<Result<Unit>> SavedAccounts::signOutOtherAccount(ManagedAccount account) {
    const QString token = account.accessToken.value_or(QString()).trimmed();
    if (!token.isEmpty()) {
        const Result<Unit> done = co_await m_service.logoutWithAccessToken(token);
        if (done.isFailure())
            warnLogoutContinuing(done.failure());
        co_return Unit{};
    }
    bool serverOk = false;
    const qint64 serverId = account.serverId.trimmed().toLongLong(&serverOk);
    const QString userName = account.userName.trimmed();
    // All three are needed for the sign-in, so this is settled before a request is sent. The
    // server id must be a number: "12" passes, an empty text does not. The password is tested
    // untrimmed because spaces can belong to it.
    if (userName.isEmpty() || account.userPass.isEmpty() || !serverOk) {
        Result<Unit> missing = UnknownFailure(QStringLiteral("Missing saved account credentials for server logout."));
        co_return missing;
    }
    // A throw-away sign-in: its token signs the account out and is then forgotten; the
    // session's own tokens are never replaced.
    auto signingIn = m_service.signInDirectly(account.userPass, serverId, userName);
    const Result<LoginData> session = co_await signingIn;
    if (session.isFailure()) {
        // A failure of any other kind goes to the caller with its own words; only the unknown kind
        // is replaced by the general message.
        if (session.failure().kind() != FailureKind::unknown) {
            Result<Unit> refused = session.failure();
            co_return refused;
        }
        // A reply that cannot be read: its words are for the log.
        authWarn(QStringLiteral("Login for server logout error: ") + session.failure().message());
        Result<Unit> unreadable = ServerFailure(kSomethingWentWrong);
        co_return unreadable;
    }
    const Result<Unit> done = co_await m_service.logoutWithAccessToken(session.value().accessToken);
    if (done.isFailure())
        warnLogoutContinuing(done.failure());
    co_return Unit{};
}

} // namespace brakenvale
