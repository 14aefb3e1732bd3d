#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace brakenvale {

class DeferredModule;
class HivePath;
class SecureStorage;

namespace sql {
struct Functions;
struct Outcome;
} // namespace sql

// The application's SQLite database "brakenvale.db" (beside the box folder): saved accounts,
// a reply cache that is only ever emptied, an unused users table, and the market-watch
// key-value table with a memory copy read synchronously. Schema version 6, kept in
// PRAGMA user_version, upgraded step by step from older files.
//
// The passwords and access tokens of saved accounts never reach the table: they live in the
// credential store under "manage_acc/<serverId>/<userName>/<column>". Every value is bound as
// a parameter; table and column names come only from the fixed lists in this class.
// Chart and binary-trading window engines use an in-memory database with the same schema.
// Qt SQL is in a module loaded at the first opening (core/storage/sql_module.h); where it cannot
// be loaded, the opening fails with the module's reason.
class DatabaseHelper : public QObject {
    Q_OBJECT
public:
    // The saved-accounts table (the endpoint catalogue's table name of saved accounts).
    static constexpr auto kSavedAccountsTable = "manage_acc";
    static constexpr auto kMarketWatchTable = "brakenvale_mw_kv";
    static constexpr auto kFileName = "brakenvale.db";
    static constexpr int kSchemaVersion = 6;

    // The conditions `updateRecords` accepts, each bound to the values given with it.
    enum class AccountFilter {
        id,                  // id = ?
        serverId,            // serverId = ?
        userNameAndServerId, // userName = ? AND serverId = ?
    };

    DatabaseHelper(std::shared_ptr<HivePath> path, std::shared_ptr<SecureStorage> secure, bool memoryOnly,
                   QObject* parent = nullptr);
    ~DatabaseHelper() override;

    bool memoryOnly() const { return m_memoryOnly; }
    bool isOpen() const { return m_open; }
    // The database file once resolved (empty in memory-only mode or before the first open).
    const QString& filePath() const { return m_filePath; }
    // What a person is told when the file was found damaged at its opening, kept aside whole
    // (renamed with a time stamp) and replaced by a new one; empty otherwise.
    const QString& damageNotice() const { return m_damageNotice; }

    // Opens the database on first use (creating or upgrading its schema); later calls answer
    // at once. Every other operation opens it first.
    QCoro::Task<Result<Unit>> open();
    // Keeps the file closed until `releaseOpening`: every opening, and so every operation, waits
    // until then (the main window's start keeps it closed until the sign-in page is on screen).
    void holdOpening() { m_openingHeld = true; }
    void releaseOpening();
    bool isOpeningHeld() const { return m_openingHeld; }
    // Where the database's module is loaded from at the first opening: the one beside the
    // executable unless another path is set before then.
    void setModulePath(const QString& path) { m_modulePath = path; }

    // Saved accounts. `values` maps column names (userName, userPass, serverId, displayName,
    // role, accessToken, serverLogo) to values; a second insert of the same userName and
    // serverId replaces the row, which gets a new id and moves to the top.
    QCoro::Task<Result<qint64>> insertUser(QVariantMap values);
    QCoro::Task<Result<int>> updateRecords(QVariantMap values, AccountFilter filter, QVariantList filterArgs);
    // Every saved account, newest first, with userPass and accessToken read from the
    // credential store (empty text and null when there is none).
    QCoro::Task<Result<QList<QVariantMap>>> getAllUsers();
    QCoro::Task<Result<Unit>> deleteUser(qint64 id);
    QCoro::Task<Result<int>> clearCache();

    // Market-watch values. These never fail to the caller: failures are logged and the memory
    // copy stays usable.
    QCoro::Task<> ensureMwKvLoaded();
    std::optional<QString> getMwKvSync(const QString& key) const;
    void seedMwKvCache(const QString& key, const QString& value);
    QCoro::Task<> setMwKv(QString key, QString value);
    QCoro::Task<> deleteMwKv(QString key);
    // Session end: keeps only the per-user watchlist keys (the memory copy wins over the table).
    QCoro::Task<> clearMwKv();

    static QString secretEntryName(const QString& serverId, const QString& userName, const QString& column);

Q_SIGNALS:
    void openingReleased();
    // The file was damaged, kept aside and replaced: `notice` says so in a person's words.
    void damagedFileKeptAside(const QString& notice);

private:
    QCoro::Task<Result<QString>> resolvePath();
    // Opens the connection on `file` and reads its schema version, every page checked;
    // `m_damaged` is set when SQLite calls the file damaged or no database.
    Result<int> readSchemaVersion(const QString& file);
    // One statement over the connection; a failure while the module is not loaded.
    sql::Outcome run(const QString& statement, const QVariantList& binds = {}) const;
    // Renames the damaged file (and its journal) aside with a time stamp; where it went.
    static std::optional<QString> keepDamagedFileAside(const QString& file);
    Result<Unit> migrate(int from);
    QCoro::Task<bool> writeAccountSecrets(QString serverId, QString userName, std::optional<QString> password,
                                          std::optional<QString> accessToken);

    std::shared_ptr<HivePath> m_path;
    std::shared_ptr<SecureStorage> m_secure;
    QString m_modulePath{}; // empty: the module beside the executable
    std::unique_ptr<DeferredModule> m_module{};
    const sql::Functions* m_sql = nullptr; // the module's, from the first opening on
    bool m_memoryOnly;
    bool m_open = false;
    bool m_openingHeld = false;
    QString m_connectionName;
    QString m_filePath;
    QString m_damageNotice;
    bool m_damaged = false;
    static constexpr int kSqliteCorrupt = 11;      // SQLITE_CORRUPT
    static constexpr int kSqliteNotADatabase = 26; // SQLITE_NOTADB
    QHash<QString, QString> m_mwKv;
    bool m_mwKvLoaded = false;
};

} // namespace brakenvale
