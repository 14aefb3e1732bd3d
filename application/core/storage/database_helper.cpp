/*
 * Keeps saved accounts, a cache table and a key-value table in one SQLite database, reached
 * through an SQL module loaded at run time. The asynchronous operations go through open(), which
 * finds the file, checks it, sets a damaged one aside and brings the schema up to date. Account
 * passwords and tokens go to m_secure, and the table rows and secrets are joined again on reading.
 * Key-value pairs are mirrored in m_mwKv so they can be read without waiting. As the object can be
 * destroyed during a co_await, methods hold a QPointer to themselves and test it before using
 * members again.
 */
#include "core/storage/database_helper.h"

#include "core/security/secure_storage.h"
#include "core/storage/hive_path.h"
#include "core/storage/market_watch_local_storage_keys.h"
#include "core/storage/sql_module.h"
#include "core/storage/storage_logging.h"
#include "core/utils/deferred_module.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <atomic>

namespace brakenvale {
namespace {

// These serve both as column names and as the last part of the secrets' entry names, so a changed
// value would no longer find secrets stored earlier.
constexpr auto kUserPass = "userPass";
constexpr auto kAccessToken = "accessToken";

// Columns a caller may write in the saved-accounts table; anything else is refused.
const QStringList& accountColumns() {
    // SQL cannot bind column names as values, so the callers' keys are joined into the statement
    // text and have to be on this list first.
    static const QStringList columns = {QStringLiteral("userName"),  QStringLiteral("userPass"),
                                        QStringLiteral("serverId"),  QStringLiteral("displayName"),
                                        QStringLiteral("role"),      QStringLiteral("accessToken"),
                                        QStringLiteral("serverLogo")};
    return columns;
}

// The whole current schema, run for a database at version 0. The steps in upgradeSteps are not run
// in that case, so a schema change has to be made in both places.
const QStringList& createStatements() {
    static const QStringList statements = {
        QStringLiteral("CREATE TABLE users (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT NOT NULL UNIQUE, "
                       "username TEXT NOT NULL, email TEXT, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE manage_acc (id INTEGER PRIMARY KEY AUTOINCREMENT, userName TEXT NOT NULL, "
                       "userPass TEXT NOT NULL, serverId TEXT NOT NULL, displayName TEXT, role TEXT, accessToken TEXT, "
                       "serverLogo TEXT, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, "
                       "UNIQUE(userName, serverId))"),
        QStringLiteral("CREATE TABLE cache (id INTEGER PRIMARY KEY AUTOINCREMENT, key TEXT NOT NULL UNIQUE, "
                       "value TEXT NOT NULL, expires_at INTEGER NOT NULL, created_at INTEGER NOT NULL)"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS brakenvale_mw_kv (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL, "
            "updated_at INTEGER NOT NULL)"),
    };
    return statements;
}

// One step of the schema's history: its statements run when the stored version is lower than
// `below`.
struct UpgradeStep {
    int below;
    QStringList statements;
};

// Kept in ascending order, because later steps build on earlier ones: step 3 alters the table that
// step 2 creates. A database at version 3 runs the steps marked 4, 5 and 6 and skips the first
// two.
const QList<UpgradeStep>& upgradeSteps() {
    static const QList<UpgradeStep> steps = {
        {2,
         {QStringLiteral(
             "CREATE TABLE IF NOT EXISTS manage_acc (id INTEGER PRIMARY KEY AUTOINCREMENT, userName TEXT NOT "
             "NULL, userPass TEXT NOT NULL, serverId INTEGER NOT NULL, created_at INTEGER NOT NULL, "
             "updated_at INTEGER NOT NULL, UNIQUE(userName, serverId))")}},
        {3,
         {QStringLiteral("ALTER TABLE manage_acc ADD COLUMN displayName TEXT"),
          QStringLiteral("ALTER TABLE manage_acc ADD COLUMN role TEXT")}},
        {4,
         {QStringLiteral(
             "CREATE TABLE IF NOT EXISTS brakenvale_mw_kv (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL, "
             "updated_at INTEGER NOT NULL)")}},
        {5, {QStringLiteral("ALTER TABLE manage_acc ADD COLUMN accessToken TEXT")}},
        {6, {QStringLiteral("ALTER TABLE manage_acc ADD COLUMN serverLogo TEXT")}},
    };
    return steps;
}

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

Failure sqlFailure(const QString& what, const sql::Error& error) {
    return CacheFailure(QStringLiteral("%1: %2").arg(what, error.text));
}

// The number of question marks here has to agree with filterArity. For the two-column filter the
// caller's values come as userName first, then serverId.
QString filterClause(DatabaseHelper::AccountFilter filter) {
    switch (filter) {
    case DatabaseHelper::AccountFilter::id:
        return QStringLiteral("id = ?");
    case DatabaseHelper::AccountFilter::serverId:
        return QStringLiteral("serverId = ?");
    case DatabaseHelper::AccountFilter::userNameAndServerId:
        return QStringLiteral("userName = ? AND serverId = ?");
    }
    return QString();
}

int filterArity(DatabaseHelper::AccountFilter filter) {
    return filter == DatabaseHelper::AccountFilter::userNameAndServerId ? 2 : 1;
}

// Pairs names and values by position and stops at the shorter list, so a short row yields a map
// without the missing columns.
QVariantMap rowOf(const sql::Outcome& outcome, const QVariantList& values) {
    QVariantMap row;
    for (qsizetype i = 0; i < outcome.columns.size() && i < values.size(); ++i)
        row.insert(outcome.columns.at(i), values.at(i));
    return row;
}

// Null and empty both become nullopt, so getAllUsers does not take a blanked userPass column for a
// password still to be moved.
std::optional<QString> nonEmpty(const QVariant& value) {
    if (value.isNull() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

} // namespace

DatabaseHelper::DatabaseHelper(std::shared_ptr<HivePath> path, std::shared_ptr<SecureStorage> secure, bool memoryOnly,
                               QObject* parent)
    : QObject(parent), m_path(std::move(path)), m_secure(std::move(secure)), m_memoryOnly(memoryOnly) {
    // The counter is shared by the whole process, so two helpers get different connection names,
    // brakenvale_db_1 and brakenvale_db_2, and closing one leaves the other's connection alone.
    static std::atomic<int> counter{0};
    m_connectionName = QStringLiteral("brakenvale_db_%1").arg(++counter);
}

DatabaseHelper::~DatabaseHelper() {
    // m_sql stays null until open() has loaded the module, so a helper that was never opened has
    // no connection to drop.
    if (m_sql)
        m_sql->drop(m_connectionName);
}

// Before the module is loaded this returns a failed outcome instead of using a null m_sql, so
// callers handle that case like any other SQL error.
sql::Outcome DatabaseHelper::run(const QString& statement, const QVariantList& binds) const {
    if (!m_sql)
        return sql::Outcome{.ok = false,
                            .error = sql::Error{.text = QStringLiteral("Database not open"), .nativeCode = {}}};
    return m_sql->run(m_connectionName, statement, binds);
}

// The name is built from server, user and column, not from the row id, so a secret can still be
// found after INSERT OR REPLACE gives the account a new id. For server 12 and user ann the
// password's entry ends in /12/ann/userPass.
QString DatabaseHelper::secretEntryName(const QString& serverId, const QString& userName, const QString& column) {
    return QLatin1String(kSavedAccountsTable) + QLatin1Char('/') + serverId + QLatin1Char('/') + userName +
           QLatin1Char('/') + column;
}

// Tries three places in turn: beside the box folder, the application folder, then the temporary
// folder. A failure of the first two is logged and not returned; the caller gets a failure only if
// the helper is destroyed during the wait.
QCoro::Task<Result<QString>> DatabaseHelper::resolvePath() {
    QPointer<DatabaseHelper> self(this);
    if (m_path) {
        const auto hive = co_await m_path->ensureInitialized();
        if (!self)
            co_return CacheFailure(QStringLiteral("Database closed"));
        // dir() gives the parent, so the database lies beside the box folder and not in it:
        // /data/app/boxes leads to a file in /data/app.
        if (hive && !hive.value().isEmpty())
            co_return QFileInfo(hive.value()).dir().filePath(QLatin1String(kFileName));
        qCInfo(lcStorage).noquote() << "SQLite path via the box folder skipped:"
                                    << (hive ? QStringLiteral("no folder") : hive.failure().message());
    }
    const QString support = m_path ? m_path->applicationFolder()
                                   : QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                         .filePath(QStringLiteral("brakenvale"));
    if (!support.isEmpty() && QDir().mkpath(support))
        co_return QDir(support).filePath(QLatin1String(kFileName));
    qCInfo(lcStorage) << "SQLite path via Application Support skipped: no writable folder";
    // This folder is not created here; open() does that before it uses the path.
    co_return QDir(QDir::temp().filePath(QStringLiteral("brakenvale"))).filePath(QLatin1String(kFileName));
}

// The flag is cleared before the signal goes out, so an open() called from a slot does not wait
// for a release that has already happened. A second call does nothing.
void DatabaseHelper::releaseOpening() {
    if (!m_openingHeld)
        return;
    m_openingHeld = false;
    Q_EMIT openingReleased();
}

// Can be called before each operation: once m_open is set it returns at once. A failed attempt
// leaves m_open false, so the next call tries again from the start.
QCoro::Task<Result<Unit>> DatabaseHelper::open() {
    if (m_open)
        co_return Unit{};
    QPointer<DatabaseHelper> self(this);
    // While the opening is held, callers wait here for openingReleased. Several may be waiting,
    // and the first to resume can finish the opening, hence the second look at m_open.
    if (m_openingHeld) {
        auto released = qCoro(this, &DatabaseHelper::openingReleased);
        co_await std::move(released);
        if (!self)
            co_return CacheFailure(QStringLiteral("Database closed"));
        if (m_open)
            co_return Unit{};
    }
    QString name = QStringLiteral(":memory:");
    if (!m_memoryOnly) {
        const auto path = co_await resolvePath();
        if (!self)
            co_return CacheFailure(QStringLiteral("Database closed"));
        if (!path)
            co_return path.failure();
        if (m_open) // another caller finished opening meanwhile
            co_return Unit{};
        name = path.value();
        // SQLite creates a missing file but not a missing folder.
        if (!QDir().mkpath(QFileInfo(name).absolutePath()))
            co_return CacheFailure(QStringLiteral("Cannot create the folder of %1").arg(name));
        m_filePath = name;
    }
    // From here to the end there is no co_await, so a second caller on this thread cannot step in
    // between the version check and the migration. A wait added below would need another test of
    // m_open after it.
    if (!m_sql) {
        if (!m_module) {
            m_module = std::make_unique<DeferredModule>(
                m_modulePath.isEmpty() ? DeferredModule::besideExecutable(QString::fromLatin1(sql::kSqlModuleName))
                                       : m_modulePath);
        }
        // The cast is not checked by the compiler: the function the module exports under
        // kSqlModuleEntry has to have exactly the type sql::Entry. A null entry means the module
        // or the function was not found.
        const auto entry = reinterpret_cast<sql::Entry>(m_module->entry(sql::kSqlModuleEntry));
        if (!entry)
            co_return CacheFailure(QStringLiteral("The database cannot be opened: its module did not load: ") +
                                   m_module->failure());
        m_sql = entry();
    }
    Result<int> read = readSchemaVersion(name);
    // m_damaged tells corruption from other failures. A database that is locked or cannot be
    // opened for lack of rights stays where it is, and its failure is returned.
    if (read.isFailure() && m_damaged && !m_memoryOnly) {
        // A damaged file is kept whole beside the database, and a new one takes its place.
        m_sql->close(m_connectionName);
        m_damaged = false;
        const std::optional<QString> aside = keepDamagedFileAside(name);
        if (!aside)
            co_return read.failure();
        m_damageNotice =
            QStringLiteral("Brakenvale's database %1 was damaged and could not be read (%2). It was kept "
                           "unchanged as %3 and a new one was started: the accounts and market watch "
                           "settings saved in it start afresh.")
                .arg(QDir::toNativeSeparators(name), read.failure().message(), QDir::toNativeSeparators(*aside));
        qCWarning(lcStorage).noquote() << m_damageNotice;
        // The path is free now, so this opens a new file, whose user_version SQLite starts at 0;
        // the migration below then creates all tables. The signal is sent only when that second
        // reading works.
        read = readSchemaVersion(name);
        if (read.isOk())
            Q_EMIT damagedFileKeptAside(m_damageNotice);
    }
    if (read.isFailure())
        co_return read.failure();
    const int current = read.value();
    // A database at a version above kSchemaVersion is opened without any change to its schema.
    if (current < kSchemaVersion) {
        if (auto migrated = migrate(current); !migrated) {
            // The connection is closed again, so the next open() starts with a new one.
            m_sql->close(m_connectionName);
            co_return migrated;
        }
    }
    m_open = true;
    co_return Unit{};
}

// Opens the connection and returns the version only after the integrity check has passed. Besides
// the failure it leaves m_damaged, which open() uses to decide whether the file is to be replaced.
Result<int> DatabaseHelper::readSchemaVersion(const QString& file) {
    m_damaged = false;
    // SQLite's words for a file that is not, or no longer, a readable database.
    const auto damaged = [this](const sql::Error& error) {
        bool ok = false;
        // SQLite's extended codes carry the primary code in their low byte, so the mask lets
        // variants match too: 267 & 0xFF is 11, the code for a corrupt database. Text that is not
        // a number leaves ok false and does not count as damage.
        const int code = error.nativeCode.toInt(&ok) & 0xFF;
        m_damaged = m_damaged || (ok && (code == kSqliteCorrupt || code == kSqliteNotADatabase));
    };
    sql::Error opening;
    if (!m_sql->open(m_connectionName, file, opening)) {
        damaged(opening);
        return sqlFailure(QStringLiteral("SQLite open failed"), opening);
    }
    const sql::Outcome version = run(QStringLiteral("PRAGMA user_version"));
    if (!version.ok || version.rows.isEmpty() || version.rows.first().isEmpty()) {
        damaged(version.error);
        return sqlFailure(QStringLiteral("Cannot read the schema version"), version.error);
    }
    const int current = version.rows.first().first().toInt();
    // Every page read once: a damaged table shows now, not at every later read of it. The file
    // holds saved accounts and market-watch values, a few pages.
    const sql::Outcome check = run(QStringLiteral("PRAGMA quick_check(1)"));
    if (!check.ok || check.rows.isEmpty() || check.rows.first().isEmpty()) {
        damaged(check.error);
        return sqlFailure(QStringLiteral("Cannot check the database"), check.error);
    }
    const QString verdict = check.rows.first().first().toString();
    // Here the query itself succeeded and has no error code to look at, so the flag is set
    // directly.
    if (verdict != u"ok") {
        m_damaged = true;
        return CacheFailure(QStringLiteral("database disk image is malformed: %1").arg(verdict));
    }
    return current;
}

// Returns the new path of the damaged file, or nullopt if it could not be moved; open() then gives
// up and leaves the file in place.
std::optional<QString> DatabaseHelper::keepDamagedFileAside(const QString& file) {
    const QString stamped = file + QStringLiteral(".corrupt-") +
                            QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmsszzz"));
    QString aside = stamped;
    // Two files set aside in the same millisecond would share a name, so a taken name gets -2,
    // then -3, until one is free.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stamped + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(file, aside)) {
        qCWarning(lcStorage).noquote() << "The damaged database" << file << "could not be moved aside";
        return std::nullopt;
    }
    // Its journal and write-ahead log go with it: left, they would be played into the new file.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const QString companion = file + QLatin1String(suffix);
        // SQLite finds these files by the database's name plus the suffix, so they are renamed to
        // match the copy, which can then still be read with its log. One that cannot be moved is
        // deleted.
        if (QFileInfo::exists(companion) && !QFile::rename(companion, aside + QLatin1String(suffix)))
            QFile::remove(companion);
    }
    return aside;
}

// Runs the table statements and the version number in one transaction. If a statement fails, the
// rollback restores both the old schema and the old version, and the next open() meets the same
// state again.
Result<Unit> DatabaseHelper::migrate(int from) {
    sql::Error starting;
    if (!m_sql->transaction(m_connectionName, starting))
        return sqlFailure(QStringLiteral("Cannot start the schema upgrade"), starting);
    QStringList statements;
    if (from == 0) {
        statements = createStatements();
    } else {
        for (const UpgradeStep& step : upgradeSteps()) {
            if (from < step.below)
                statements += step.statements;
        }
    }
    statements.append(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
    for (const QString& statement : statements) {
        const sql::Outcome step = run(statement);
        if (!step.ok) {
            m_sql->rollback(m_connectionName);
            return sqlFailure(QStringLiteral("Schema upgrade from version %1 failed").arg(from), step.error);
        }
    }
    sql::Error committing;
    if (!m_sql->commit(m_connectionName, committing))
        return sqlFailure(QStringLiteral("Cannot commit the schema upgrade"), committing);
    if (from > 0)
        qCInfo(lcStorage) << "Database upgraded from version" << from << "to" << kSchemaVersion;
    return Unit{};
}

// nullopt leaves a stored secret as it is, while an empty access token removes its entry. The
// token is still handled when the password fails, and the result is true only if each requested
// step worked. The strings are taken by value because a coroutine's reference parameters could
// dangle after a suspension.
QCoro::Task<bool> DatabaseHelper::writeAccountSecrets(QString serverId, QString userName,
                                                      std::optional<QString> password,
                                                      std::optional<QString> accessToken) {
    QPointer<DatabaseHelper> self(this);
    bool ok = true;
    if (password) {
        const auto written =
            co_await m_secure->write(secretEntryName(serverId, userName, QLatin1String(kUserPass)), *password);
        if (!self)
            co_return false;
        ok = ok && written.isOk();
    }
    if (accessToken) {
        const QString entry = secretEntryName(serverId, userName, QLatin1String(kAccessToken));
        Result<Unit> written = Unit{};
        if (accessToken->isEmpty())
            written = co_await m_secure->remove(entry);
        else
            written = co_await m_secure->write(entry, *accessToken);
        if (!self)
            co_return false;
        // Both failures end in one warning that names the account but not the secret; the callers
        // that ignore the result rely on it.
        ok = ok && written.isOk();
    }
    if (!ok)
        qCWarning(lcStorage).noquote() << "Saved-account secret not stored for" << userName << "on server" << serverId;
    co_return ok;
}

// Splits the values in two: the row goes to manage_acc, and password and token go to m_secure
// afterwards. Unknown columns are refused before anything is written.
QCoro::Task<Result<qint64>> DatabaseHelper::insertUser(QVariantMap values) {
    QPointer<DatabaseHelper> self(this);
    if (auto opened = co_await open(); !opened)
        co_return opened.failure();
    if (!self)
        co_return CacheFailure(QStringLiteral("Database closed"));
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (!accountColumns().contains(it.key()))
            co_return ValidationFailure(QStringLiteral("Unknown saved-account column %1").arg(it.key()));
    }
    const QString userName = values.value(QStringLiteral("userName")).toString();
    const QString serverId = values.value(QStringLiteral("serverId")).toString();
    // Both optionals are set even if the caller left the key out, since a missing value turns into
    // an empty string. Saving an account without a token thus removes a token kept earlier for the
    // same server and user.
    const std::optional<QString> password = values.value(QLatin1String(kUserPass)).toString();
    const std::optional<QString> token = values.value(QLatin1String(kAccessToken)).toString();
    values.remove(QLatin1String(kAccessToken));
    // The table declares userPass NOT NULL, so the row needs a value here, while the caller's
    // password goes to m_secure.
    values.insert(QLatin1String(kUserPass), QString(""));
    const qint64 now = nowMs();
    values.insert(QStringLiteral("created_at"), now);
    values.insert(QStringLiteral("updated_at"), now);

    // The binds are built by walking this same list, so each value stands at the position of its
    // column.
    QStringList columns = values.keys();
    QStringList marks(columns.size(), QStringLiteral("?"));
    QVariantList binds;
    for (const QString& column : columns)
        binds.append(values.value(column));
    // If the pair of userName and serverId exists already, SQLite deletes that row and inserts a
    // new one: the account gets a new id and created_at, and columns not given here lose their old
    // values.
    const sql::Outcome saved = run(QStringLiteral("INSERT OR REPLACE INTO manage_acc (%1) VALUES (%2)")
                                       .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                                   binds);
    if (!saved.ok)
        co_return sqlFailure(QStringLiteral("Saving the account failed"), saved.error);
    const qint64 id = saved.lastInsertId.toLongLong();
    // The row is already saved, so a secret that could not be stored is logged there and the id is
    // returned all the same.
    co_await writeAccountSecrets(serverId, userName, password, token);
    co_return id;
}

// Returns the number of rows the UPDATE changed. Password and token are taken out of the values
// first and stored for each account the filter matches.
QCoro::Task<Result<int>> DatabaseHelper::updateRecords(QVariantMap values, AccountFilter filter,
                                                       QVariantList filterArgs) {
    QPointer<DatabaseHelper> self(this);
    if (auto opened = co_await open(); !opened)
        co_return opened.failure();
    if (!self)
        co_return CacheFailure(QStringLiteral("Database closed"));
    if (filterArgs.size() != filterArity(filter))
        co_return ValidationFailure(QStringLiteral("Wrong number of filter values"));
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (!accountColumns().contains(it.key()))
            co_return ValidationFailure(QStringLiteral("Unknown saved-account column %1").arg(it.key()));
    }
    // nullopt means the caller did not name the secret, which then stays untouched. take() also
    // removes the key, so no secret reaches the SET list.
    std::optional<QString> password;
    std::optional<QString> token;
    if (values.contains(QLatin1String(kUserPass)))
        password = values.take(QLatin1String(kUserPass)).toString();
    if (values.contains(QLatin1String(kAccessToken)))
        token = values.take(QLatin1String(kAccessToken)).toString();
    // This also keeps the SET list from being empty when the caller changes nothing but a secret.
    values.insert(QStringLiteral("updated_at"), nowMs());

    QList<std::pair<QString, QString>> selected; // (serverId, userName) of the rows the filter picks
    // Secrets are named by server and user, so the filter has to be resolved to those pairs.
    // Without a secret to write the extra query is skipped.
    if (password || token) {
        const sql::Outcome pick =
            run(QStringLiteral("SELECT serverId, userName FROM manage_acc WHERE ") + filterClause(filter), filterArgs);
        if (!pick.ok)
            co_return sqlFailure(QStringLiteral("Reading saved accounts failed"), pick.error);
        for (const QVariantList& row : pick.rows)
            selected.append({row.value(0).toString(), row.value(1).toString()});
    }
    QStringList assignments;
    QVariantList binds;
    for (const QString& column : values.keys()) {
        assignments.append(column + QStringLiteral(" = ?"));
        binds.append(values.value(column));
    }
    // The filter's question marks come after those of the SET list, so its values go last. Setting
    // role for id 7 binds the role, the time, then 7.
    binds += filterArgs;
    const sql::Outcome updated = run(QStringLiteral("UPDATE manage_acc SET %1 WHERE %2")
                                         .arg(assignments.join(QStringLiteral(", ")), filterClause(filter)),
                                     binds);
    if (!updated.ok)
        co_return sqlFailure(QStringLiteral("Updating saved accounts failed"), updated.error);
    const int changed = updated.rowsAffected;
    // A secret that fails is logged and the loop goes on, so the count returned says nothing about
    // the secrets.
    for (const auto& [serverId, userName] : selected) {
        co_await writeAccountSecrets(serverId, userName, password, token);
        if (!self)
            co_return CacheFailure(QStringLiteral("Database closed"));
    }
    co_return changed;
}

// Reads the rows, moves secrets still held in the table to m_secure, then fills both fields of
// each row from there. A read can therefore write to the table and to the secret store.
QCoro::Task<Result<QList<QVariantMap>>> DatabaseHelper::getAllUsers() {
    QPointer<DatabaseHelper> self(this);
    if (auto opened = co_await open(); !opened)
        co_return opened.failure();
    if (!self)
        co_return CacheFailure(QStringLiteral("Database closed"));
    QList<QVariantMap> rows;
    {
        // Newest first; the id decides between accounts created in the same millisecond.
        const sql::Outcome all = run(QStringLiteral("SELECT * FROM manage_acc ORDER BY created_at DESC, id DESC"));
        if (!all.ok)
            co_return sqlFailure(QStringLiteral("Reading saved accounts failed"), all.error);
        for (const QVariantList& values : all.rows)
            rows.append(rowOf(all, values));
    }
    for (QVariantMap& row : rows) {
        const QString serverId = row.value(QStringLiteral("serverId")).toString();
        const QString userName = row.value(QStringLiteral("userName")).toString();
        const auto oldPassword = nonEmpty(row.value(QLatin1String(kUserPass)));
        const QVariant oldToken = row.value(QLatin1String(kAccessToken));
        if (oldPassword || !oldToken.isNull()) {
            // Stored before secrets were kept apart: move them, then blank the columns.
            const std::optional<QString> oldTokenText =
                oldToken.isNull() ? std::nullopt : std::optional<QString>(oldToken.toString());
            auto writing = writeAccountSecrets(serverId, userName, oldPassword, oldTokenText);
            const bool moved = co_await writing;
            if (!self)
                co_return CacheFailure(QStringLiteral("Database closed"));
            // The columns are blanked only after both secrets are stored. Until then they may hold
            // the sole copy, and the next call tries the move again.
            if (moved) {
                const sql::Outcome blank =
                    run(QStringLiteral("UPDATE manage_acc SET userPass = '', accessToken = NULL WHERE id = ?"),
                        {row.value(QStringLiteral("id"))});
                if (!blank.ok)
                    qCWarning(lcStorage).noquote() << "Blanking migrated secrets failed:" << blank.error.text;
            }
        }
        const auto password = co_await m_secure->read(secretEntryName(serverId, userName, QLatin1String(kUserPass)));
        if (!self)
            co_return CacheFailure(QStringLiteral("Database closed"));
        const auto token = co_await m_secure->read(secretEntryName(serverId, userName, QLatin1String(kAccessToken)));
        if (!self)
            co_return CacheFailure(QStringLiteral("Database closed"));
        // Both fields are replaced whatever the columns held. A failed read and a missing entry
        // look the same to the caller, so one unreadable secret does not make the whole list fail.
        row.insert(QLatin1String(kUserPass), password && password.value() ? *password.value() : QString(""));
        row.insert(QLatin1String(kAccessToken), token && token.value() ? QVariant(*token.value()) : QVariant());
    }
    co_return rows;
}

// Deletes the row first and its secrets after it. If the DELETE fails, the secrets stay and the
// account remains usable.
QCoro::Task<Result<Unit>> DatabaseHelper::deleteUser(qint64 id) {
    QPointer<DatabaseHelper> self(this);
    if (auto opened = co_await open(); !opened)
        co_return opened.failure();
    if (!self)
        co_return CacheFailure(QStringLiteral("Database closed"));
    // Server and user are read before the row goes, since the entry names of its secrets cannot be
    // built without them.
    const sql::Outcome pick = run(QStringLiteral("SELECT serverId, userName FROM manage_acc WHERE id = ?"), {id});
    if (!pick.ok)
        co_return sqlFailure(QStringLiteral("Reading the saved account failed"), pick.error);
    const bool found = !pick.rows.isEmpty();
    const QString serverId = found ? pick.rows.first().value(0).toString() : QString();
    const QString userName = found ? pick.rows.first().value(1).toString() : QString();
    const sql::Outcome removed = run(QStringLiteral("DELETE FROM manage_acc WHERE id = ?"), {id});
    if (!removed.ok)
        co_return sqlFailure(QStringLiteral("Deleting the saved account failed"), removed.error);
    // An id that matches no row counts as success, so deleting twice does no harm.
    if (!found)
        co_return Unit{};
    const auto pass = co_await m_secure->remove(secretEntryName(serverId, userName, QLatin1String(kUserPass)));
    if (!self)
        co_return CacheFailure(QStringLiteral("Database closed"));
    // The token is removed even if the password's removal failed; the password's failure is
    // reported first. Only locals are used after this wait, so the helper need not be tested
    // again.
    const auto token = co_await m_secure->remove(secretEntryName(serverId, userName, QLatin1String(kAccessToken)));
    if (!pass)
        co_return pass;
    co_return token;
}

// Empties the cache table whether or not its entries have expired, and returns how many rows went.
QCoro::Task<Result<int>> DatabaseHelper::clearCache() {
    QPointer<DatabaseHelper> self(this);
    if (auto opened = co_await open(); !opened)
        co_return opened.failure();
    if (!self)
        co_return CacheFailure(QStringLiteral("Database closed"));
    const sql::Outcome cleared = run(QStringLiteral("DELETE FROM cache"));
    if (!cleared.ok)
        co_return sqlFailure(QStringLiteral("Clearing the cache failed"), cleared.error);
    co_return cleared.rowsAffected;
}

// Fills m_mwKv from the table once. Failures are logged and not returned, so callers carry on with
// what the map holds.
QCoro::Task<> DatabaseHelper::ensureMwKvLoaded() {
    if (m_mwKvLoaded)
        co_return;
    QPointer<DatabaseHelper> self(this);
    const auto opened = co_await open();
    // Another call or seedMwKvCache may have filled the map during the wait; loading now would
    // replace its newer values with the table's.
    if (!self || m_mwKvLoaded)
        co_return;
    QHash<QString, QString> rows;
    const sql::Outcome read = opened ? run(QStringLiteral("SELECT key, value FROM brakenvale_mw_kv")) : sql::Outcome{};
    if (!opened || !read.ok) {
        qCWarning(lcStorage).noquote() << "DatabaseHelper.ensureMwKvLoaded error: " +
                                              (opened ? read.error.text : opened.failure().message());
        // A failed load counts as done too, so the table is not read again at each later call.
        m_mwKvLoaded = true;
        co_return;
    }
    for (const QVariantList& row : read.rows) {
        const QString key = row.value(0).toString();
        // An empty key could not be read back, as getMwKvSync refuses it.
        if (!key.isEmpty())
            rows.insert(key, row.value(1).toString());
    }
    m_mwKv = std::move(rows);
    m_mwKvLoaded = true;
}

// Looks in the map alone and never waits for the database. nullopt can mean that the key does not
// exist or that the map has not been loaded yet.
std::optional<QString> DatabaseHelper::getMwKvSync(const QString& key) const {
    if (key.isEmpty())
        return std::nullopt;
    const auto it = m_mwKv.constFind(key);
    return it == m_mwKv.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

void DatabaseHelper::seedMwKvCache(const QString& key, const QString& value) {
    if (key.isEmpty())
        return;
    m_mwKv.insert(key, value);
    m_mwKvLoaded = true;
}

QCoro::Task<> DatabaseHelper::setMwKv(QString key, QString value) {
    if (key.isEmpty())
        co_return;
    // The map is changed before the first wait, so getMwKvSync returns the new value at once. If
    // the write to the table then fails, it is logged and the map keeps the value until the helper
    // is gone or the key changes.
    seedMwKvCache(key, value);
    QPointer<DatabaseHelper> self(this);
    const auto opened = co_await open();
    if (!self)
        co_return;
    const sql::Outcome written =
        opened
            ? run(QStringLiteral("INSERT OR REPLACE INTO brakenvale_mw_kv (key, value, updated_at) VALUES (?, ?, ?)"),
                  {key, value, nowMs()})
            : sql::Outcome{};
    if (!opened || !written.ok)
        qCWarning(lcStorage).noquote() << "DatabaseHelper.setMwKv error: " +
                                              (opened ? written.error.text : opened.failure().message());
}

QCoro::Task<> DatabaseHelper::deleteMwKv(QString key) {
    if (key.isEmpty())
        co_return;
    // As in setMwKv, the map comes first: readers stop seeing the key at once, and a failed DELETE
    // is only logged.
    m_mwKv.remove(key);
    QPointer<DatabaseHelper> self(this);
    const auto opened = co_await open();
    if (!self)
        co_return;
    const sql::Outcome removed =
        opened ? run(QStringLiteral("DELETE FROM brakenvale_mw_kv WHERE key = ?"), {key}) : sql::Outcome{};
    if (!opened || !removed.ok)
        qCWarning(lcStorage).noquote() << "DatabaseHelper.deleteMwKv error: " +
                                              (opened ? removed.error.text : opened.failure().message());
}

// Removes all pairs except those that shouldPreserveAcrossSessions keeps, from the map and from
// the table. After the first wait it runs without another, so no other call on this thread can
// change the map between collecting the kept pairs and writing them back.
QCoro::Task<> DatabaseHelper::clearMwKv() {
    QPointer<DatabaseHelper> self(this);
    co_await ensureMwKvLoaded();
    if (!self)
        co_return;
    auto fail = [](const QString& error) {
        qCWarning(lcStorage).noquote() << "DatabaseHelper.clearMwKv error: " + error;
    };
    // ensureMwKvLoaded can return without an open database, either because opening failed or
    // because the map was already marked as loaded. m_sql is used directly below, so this has to
    // be tested.
    if (!m_open) {
        fail(QStringLiteral("database not open"));
        co_return;
    }
    QHash<QString, QString> kept;
    for (auto it = m_mwKv.constBegin(); it != m_mwKv.constEnd(); ++it) {
        if (MarketWatchLocalStorageKeys::shouldPreserveAcrossSessions(it.key()))
            kept.insert(it.key(), it.value());
    }
    // The map can lack stored keys, since seedMwKvCache marks it as loaded without reading the
    // table. Stored rows are therefore added, but where both hold a key the map's value wins.
    const sql::Outcome stored = run(QStringLiteral("SELECT key, value FROM brakenvale_mw_kv"));
    if (!stored.ok) {
        fail(stored.error.text);
        co_return;
    }
    for (const QVariantList& row : stored.rows) {
        const QString key = row.value(0).toString();
        if (!row.value(0).isNull() && !row.value(1).isNull() && !kept.contains(key) &&
            MarketWatchLocalStorageKeys::shouldPreserveAcrossSessions(key))
            kept.insert(key, row.value(1).toString());
    }
    m_mwKv = kept;
    sql::Error error;
    // Emptying the table and putting the kept rows back form one transaction. Without it, a
    // failure after the DELETE would lose the very pairs that are to be preserved.
    if (!m_sql->transaction(m_connectionName, error)) {
        fail(error.text);
        co_return;
    }
    if (const sql::Outcome emptied = run(QStringLiteral("DELETE FROM brakenvale_mw_kv")); !emptied.ok) {
        fail(emptied.error.text);
        m_sql->rollback(m_connectionName);
        co_return;
    }
    // The kept rows all get this one time as updated_at; their earlier times are not carried over.
    const qint64 now = nowMs();
    for (auto it = kept.constBegin(); it != kept.constEnd(); ++it) {
        const sql::Outcome inserted =
            run(QStringLiteral("INSERT INTO brakenvale_mw_kv (key, value, updated_at) VALUES (?, ?, ?)"),
                {it.key(), it.value(), now});
        if (!inserted.ok) {
            fail(inserted.error.text);
            m_sql->rollback(m_connectionName);
            co_return;
        }
    }
    if (!m_sql->commit(m_connectionName, error))
        fail(error.text);
}

} // namespace brakenvale
