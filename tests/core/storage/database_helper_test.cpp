/*
 * Exercises DatabaseHelper against real SQLite files in a temporary folder, with an in-memory
 * credential store standing beside it. A test typically prepares a file through a raw connection,
 * opens the helper on it, drives its tasks to completion with runTask, and then looks at the
 * outcome from outside. That outside view is the raw file once the helper is gone, or the entries
 * of the shared credential store. The order matters: fixtures are written before the helper opens,
 * and the helper is reset before the file is read back.
 */
#include "core/storage/database_helper.h"

#include "core/security/memory_secure_storage.h"
#include "core/storage/hive_path.h"

#include "tests/support/run_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace brakenvale {
namespace {

// GoogleTest builds a new fixture object for each test, so folder and credential store start out
// empty every time. Within one test they are shared by the helpers it creates, which is what lets
// a second opening find the state left by the first.
class DatabaseHelperTest : public ::testing::Test {
protected:
    // m_path can use m_dir here because m_dir is declared first, and members are initialised in
    // declaration order.
    DatabaseHelperTest()
        : m_path(std::make_shared<HivePath>(m_dir.path())), m_secure(std::make_shared<MemorySecureStorage>()) {}

    // The "brakenvale" subfolder does not exist in a new temporary folder, so code that writes
    // this file directly has to create the folder first.
    QString dbFile() const { return QDir(m_dir.path()).filePath(QStringLiteral("brakenvale/brakenvale.db")); }

    // Runs statements on the file directly, as an older version of the application left it.
    void runRaw(const QStringList& statements) {
        // SQLite creates a missing file but not a missing folder.
        QDir().mkpath(QFileInfo(dbFile()).absolutePath());
        {
            // The inner scope destroys the query and the handle before removeDatabase runs. Qt
            // wants no open handle or query on a connection that is being removed, and the name
            // "raw" has to be free again for the next call.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            db.setDatabaseName(dbFile());
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            for (const QString& statement : statements)
                ASSERT_TRUE(query.exec(statement)) << statement.toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    }
    // Answers the column names in table order, or an empty list for a table that does not exist,
    // which makes it usable as an existence check as well.
    QStringList rawColumns(const QString& table) {
        QStringList out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            db.setDatabaseName(dbFile());
            db.open();
            const QSqlRecord record = db.record(table);
            for (int i = 0; i < record.count(); ++i)
                out.append(record.fieldName(i));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        return out;
    }
    // Answers the first column of the first row. A failed statement or an empty result gives an
    // invalid QVariant, which converts to 0 or an empty string, so a comparison with such a value
    // cannot tell "nothing found" from a real zero or empty text.
    QVariant rawValue(const QString& sql) {
        QVariant out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            db.setDatabaseName(dbFile());
            db.open();
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                out = query.value(0);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        return out;
    }
    // Opens a helper that is expected to succeed. EXPECT is used since ASSERT needs a function
    // returning void; on failure the helper is still returned, and the failure's message is added
    // to the report.
    std::unique_ptr<DatabaseHelper> helper(bool memoryOnly = false) {
        auto db = std::make_unique<DatabaseHelper>(m_path, m_secure, memoryOnly);
        const auto opened = test::runTask(db->open());
        EXPECT_TRUE(opened && opened->isOk()) << (opened && !opened->isOk() ? opened->failure().message().toStdString() : "");
        return db;
    }

    // Declared first, hence destroyed last: the folder is removed after the members below have
    // released their shares.
    QTemporaryDir m_dir;
    std::shared_ptr<HivePath> m_path;
    std::shared_ptr<MemorySecureStorage> m_secure;
};

// Compared after sorting on both sides, so the position of a column in the table does not matter,
// only the set of names.
const QStringList kAccountColumnsV6 = {"id",          "userName",   "userPass",   "serverId", "created_at",
                                       "updated_at",  "displayName", "role",      "accessToken", "serverLogo"};

TEST_F(DatabaseHelperTest, FreshDatabaseHasSchemaSix) {
    auto db = helper();
    EXPECT_EQ(db->filePath(), dbFile()) << "beside the box folder";
    // The helper is let go before the raw connection opens the same file, so the checks below see
    // what was left on disk.
    db.reset();
    EXPECT_EQ(rawValue(QStringLiteral("PRAGMA user_version")).toInt(), 6);
    for (const char* table : {"users", "manage_acc", "cache", "brakenvale_mw_kv"})
        EXPECT_FALSE(rawColumns(QLatin1String(table)).isEmpty()) << table;
    QStringList columns = rawColumns(QStringLiteral("manage_acc"));
    columns.sort();
    QStringList expected = kAccountColumnsV6;
    expected.sort();
    EXPECT_EQ(columns, expected);
}

TEST_F(DatabaseHelperTest, UpgradesKeepRows) {
    struct Case {
        const char* name;
        QStringList fixture;
    };
    // The two fixtures need different work. The v1 file has no manage_acc table, so the upgrade
    // has to create it; the v5 file has one without serverLogo and with a password in the row.
    // Both have to end with the same ten columns.
    const Case cases[] = {
        {"v1",
         {"CREATE TABLE users (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT NOT NULL UNIQUE, username TEXT NOT "
          "NULL, email TEXT, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL)",
          "INSERT INTO users (user_id, username, created_at, updated_at) VALUES ('u1', 'kept', 1, 1)",
          "PRAGMA user_version = 1"}},
        {"v5",
         {"CREATE TABLE manage_acc (id INTEGER PRIMARY KEY AUTOINCREMENT, userName TEXT NOT NULL, userPass TEXT NOT "
          "NULL, serverId INTEGER NOT NULL, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, displayName TEXT, "
          "role TEXT, accessToken TEXT, UNIQUE(userName, serverId))",
          "CREATE TABLE brakenvale_mw_kv (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL, updated_at INTEGER NOT NULL)",
          "INSERT INTO manage_acc (userName, userPass, serverId, created_at, updated_at, role) VALUES ('bob', "
          "'plain-old-pass', 3, 10, 10, 'CLIENT')",
          "INSERT INTO brakenvale_mw_kv VALUES ('brakenvale_wl_items_desktop_1', '[1]', 1)",
          "PRAGMA user_version = 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path, and the fixture's CREATE TABLE would fail on tables left by
        // the case before.
        QFile::remove(dbFile());
        runRaw(c.fixture);
        auto db = helper();
        const auto rows = test::runTask(db->getAllUsers());
        ASSERT_TRUE(rows && rows->isOk());
        // Run before getMwKvSync, which answers directly instead of through a task and so has no
        // chance to wait for a load.
        test::runTask(db->ensureMwKvLoaded());
        if (QLatin1String(c.name) == QLatin1String("v5")) {
            ASSERT_EQ(rows->value().size(), 1);
            // The caller still gets the password with the row, although the checks after the reset
            // show that the column no longer holds it.
            EXPECT_EQ(rows->value()[0].value("userPass").toString(), QStringLiteral("plain-old-pass"));
            EXPECT_EQ(db->getMwKvSync(QStringLiteral("brakenvale_wl_items_desktop_1")), QStringLiteral("[1]"));
        }
        db.reset();
        EXPECT_EQ(rawValue(QStringLiteral("PRAGMA user_version")).toInt(), 6);
        QStringList columns = rawColumns(QStringLiteral("manage_acc"));
        columns.sort();
        QStringList expected = kAccountColumnsV6;
        expected.sort();
        EXPECT_EQ(columns, expected);
        if (QLatin1String(c.name) == QLatin1String("v1")) {
            EXPECT_EQ(rawValue(QStringLiteral("SELECT username FROM users")).toString(), QStringLiteral("kept"));
            // The v1 fixture never declared this column, so its type comes from the table the
            // upgrade created.
            EXPECT_EQ(rawValue(QStringLiteral("SELECT type FROM pragma_table_info('manage_acc') WHERE name='serverId'")).toString(),
                      QStringLiteral("INTEGER"));
        } else {
            EXPECT_EQ(rawValue(QStringLiteral("SELECT userPass FROM manage_acc")).toString(), QString())
                << "the old in-table password moved to the credential store";
            // The entry name is built from table, server id, user name and column, so the row for
            // bob on server 3 gives "manage_acc/3/bob/userPass".
            EXPECT_EQ(m_secure->entries().value(QStringLiteral("manage_acc/3/bob/userPass")), QStringLiteral("plain-old-pass"));
        }
    }
}

// A damaged file, whether no database at all or one whose pages no longer read, is kept whole
// beside the database under a time-stamped name, a new database takes its place, and the person
// is told where the old one went; a sound file is left as it is, with nothing to tell.
TEST_F(DatabaseHelperTest, ADamagedFileIsKeptAsideAndANewOneStartedAndSaidSo) {
    // Makes a file that still starts like a proper database, so the damage lies in the table's
    // content and not in the file header. The 400 rows of 200 characters come to about 80,000
    // bytes, which spreads the table over many pages.
    const auto damagedPages = [this] {
        runRaw({"CREATE TABLE big (id INTEGER PRIMARY KEY, text TEXT)",
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                "INSERT INTO big SELECT i, printf('%0200d', i) FROM n"});
        QFile file(dbFile());
        if (!file.open(QIODevice::ReadWrite))
            return;
        // The overwrite covers bytes 4104 to 7103, which stays inside the second 4096-byte page
        // (4096 to 8191) and leaves the first page with the schema intact.
        file.seek(4096 + 8); // within the second page: past its header, into its cells
        file.write(QByteArray(3000, '\xA5'));
    };
    // Makes 6600 bytes of plain text, which lack the signature that an SQLite file begins with.
    const auto noDatabase = [this] {
        QDir().mkpath(QFileInfo(dbFile()).absolutePath());
        QFile file(dbFile());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QByteArray("not a database at all ").repeated(300));
    };
    // std::function gives the two lambdas, which have different types, one type to sit in the
    // array.
    const std::pair<const char*, std::function<void()>> cases[] = {{"no database", noDatabase},
                                                                   {"damaged pages", damagedPages}};
    for (const auto& [name, damage] : cases) {
        SCOPED_TRACE(name);
        QFile::remove(dbFile());
        damage();
        QFile original(dbFile());
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        // Taken before the helper touches the file, as the reference for the byte-for-byte
        // comparison with the copy set aside.
        const QByteArray before = original.readAll();
        original.close();

        // Built by hand and not through helper(), because the signal has to be connected before
        // open() runs; a notice sent during the opening would otherwise be missed.
        auto db = std::make_unique<DatabaseHelper>(m_path, m_secure, false);
        QString told;
        QObject::connect(db.get(), &DatabaseHelper::damagedFileKeptAside,
                         [&told](const QString& notice) { told = notice; });
        const auto opened = test::runTask(db->open());
        ASSERT_TRUE(opened && opened->isOk())
            << (opened && !opened->isOk() ? opened->failure().message().toStdString() : "");
        // The signal and the getter must give the same text, so a listener that connects late can
        // still ask for it.
        EXPECT_EQ(told, db->damageNotice());
        // The suffix after "corrupt-" varies with the time, so the file is found by pattern;
        // exactly one match shows that a single copy was made.
        const QStringList aside =
            QFileInfo(dbFile()).dir().entryList({QStringLiteral("brakenvale.db.corrupt-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << told.toStdString();
        const QString asidePath = QFileInfo(dbFile()).dir().filePath(aside.first());
        EXPECT_TRUE(told.contains(QDir::toNativeSeparators(dbFile()))) << told.toStdString();
        EXPECT_TRUE(told.contains(QDir::toNativeSeparators(asidePath))) << told.toStdString();
        QFile kept(asidePath);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), before) << "kept unchanged";
        kept.close();
        // The new database works: an account saved is read back.
        const auto inserted = test::runTask(db->insertUser({{"userName", "alice"}, {"serverId", "9"}}));
        ASSERT_TRUE(inserted && inserted->isOk());
        const auto rows = test::runTask(db->getAllUsers());
        ASSERT_TRUE(rows && rows->isOk());
        EXPECT_EQ(rows->value().size(), 1);
        db.reset();
        // Removed so that the check after the second opening sees only what that opening made, and
        // so that the next case again counts one file.
        QFile::remove(asidePath);

        // Opened again, the sound new file is kept and nothing is told.
        auto again = helper();
        EXPECT_TRUE(again->damageNotice().isEmpty());
        EXPECT_TRUE(
            QFileInfo(dbFile()).dir().entryList({QStringLiteral("brakenvale.db.corrupt-*")}, QDir::Files).isEmpty());
    }
}

// Follows two accounts on one server through insert, repeated insert, update and delete, comparing
// at each stage what callers read with what the credential store holds. The table itself is
// inspected last, after the helper is gone.
TEST_F(DatabaseHelperTest, SavedAccountSecretsLiveInTheCredentialStore) {
    auto db = helper();
    const auto first = test::runTask(db->insertUser({{"userName", "alice"}, {"userPass", "pw-1"}, {"serverId", "9"},
                                                     {"accessToken", "tok-1"}, {"displayName", "Alice"}}));
    ASSERT_TRUE(first && first->isOk());
    test::runTask(db->insertUser({{"userName", "carol"}, {"userPass", "pw-c"}, {"serverId", "9"}}));
    // Saved again: one row, new id, first in the list.
    const auto again = test::runTask(db->insertUser({{"userName", "alice"}, {"userPass", "pw-2"}, {"serverId", "9"}}));
    ASSERT_TRUE(again && again->isOk());
    // A changed id shows that saving the same user name and server again replaces the row instead
    // of editing it in place.
    EXPECT_NE(again->value(), first->value());
    auto rows = test::runTask(db->getAllUsers());
    ASSERT_EQ(rows->value().size(), 2);
    // alice was first inserted before carol, so her place at the front comes from the second save.
    EXPECT_EQ(rows->value()[0].value("userName").toString(), QStringLiteral("alice"));
    EXPECT_EQ(rows->value()[0].value("userPass").toString(), QStringLiteral("pw-2"));
    EXPECT_TRUE(rows->value()[0].value("accessToken").isNull()) << "saved again without a token: the old one goes";

    // One call mixes both kinds of value: serverLogo is an ordinary column, while accessToken goes
    // to the credential store under the name of each matching account. The filter on server 9
    // matches alice and carol, hence the count of 2.
    const auto updated = test::runTask(db->updateRecords({{"serverLogo", "logo.png"}, {"accessToken", "tok-2"}},
                                                         DatabaseHelper::AccountFilter::serverId, {"9"}));
    ASSERT_TRUE(updated && updated->isOk());
    EXPECT_EQ(updated->value(), 2);
    EXPECT_EQ(m_secure->entries().value(QStringLiteral("manage_acc/9/carol/accessToken")), QStringLiteral("tok-2"));
    // Pasted into a SET clause, this key would read as two assignments and blank the passwords. It
    // has to be refused as an unknown column name.
    const auto refused = test::runTask(db->updateRecords({{"userPass = '', role", "x"}},
                                                         DatabaseHelper::AccountFilter::serverId, {"9"}));
    EXPECT_FALSE(refused->isOk()) << "column names come only from the fixed list";

    rows = test::runTask(db->getAllUsers());
    // Row 0 is expected to be alice still, as the next check looks for her entry; deleting by id
    // has to clear her stored password along with the row.
    test::runTask(db->deleteUser(rows->value()[0].value("id").toLongLong()));
    EXPECT_FALSE(m_secure->entries().contains(QStringLiteral("manage_acc/9/alice/userPass")));
    db.reset();
    // carol's row remains and she has both a password and a token, so a count of 0 shows that
    // neither was written to the table.
    EXPECT_EQ(rawValue(QStringLiteral("SELECT COUNT(*) FROM manage_acc WHERE userPass <> '' OR accessToken IS NOT NULL")).toInt(), 0);
}

// Runs without a file, so the values can come from memory alone.
TEST_F(DatabaseHelperTest, MarketWatchCopyAndSessionClear) {
    auto db = helper(true);
    EXPECT_TRUE(db->filePath().isEmpty()) << "memory-only never touches the file";
    // An empty key is ignored both when seeding and when setting, so the lookup below finds
    // nothing.
    db->seedMwKvCache(QString(), QStringLiteral("x"));
    test::runTask(db->setMwKv(QString(), QStringLiteral("x")));
    EXPECT_EQ(db->getMwKvSync(QString()), std::nullopt);
    test::runTask(db->setMwKv(QStringLiteral("brakenvale_wl_order_desktop_9"), QStringLiteral("old")));
    test::runTask(db->setMwKv(QStringLiteral("brakenvale_wl_order_desktop_default"), QStringLiteral("d")));
    test::runTask(db->setMwKv(QStringLiteral("brakenvale_mw_columns"), QStringLiteral("c")));
    // Replaces "old" in memory. The clearing has to keep this newer value, since its key ends in a
    // user's id, while the "default" list and the column setting go.
    db->seedMwKvCache(QStringLiteral("brakenvale_wl_order_desktop_9"), QStringLiteral("latest"));
    test::runTask(db->clearMwKv());
    EXPECT_EQ(db->getMwKvSync(QStringLiteral("brakenvale_wl_order_desktop_9")), QStringLiteral("latest"));
    EXPECT_EQ(db->getMwKvSync(QStringLiteral("brakenvale_wl_order_desktop_default")), std::nullopt);
    EXPECT_EQ(db->getMwKvSync(QStringLiteral("brakenvale_mw_columns")), std::nullopt);
}

// Where the database's module cannot be loaded, every call that needs the file fails with the
// module's reason, no file is made, and the market-watch values stay usable in memory.
TEST_F(DatabaseHelperTest, WithoutItsModuleTheOpeningSaysWhyAndTheMemoryCopyServes) {
    // Not made through helper(), which expects the opening to succeed. The module path is set
    // before open(), the call that tries to load it.
    DatabaseHelper db(m_path, m_secure, false);
    db.setModulePath(QDir(m_dir.path()).filePath(QStringLiteral("brakenvale_sql_missing")));
    const auto opened = test::runTask(db.open());
    ASSERT_TRUE(opened);
    ASSERT_TRUE(opened->isFailure());
    EXPECT_TRUE(opened->failure().message().startsWith(
        QStringLiteral("The database cannot be opened: its module did not load: ")))
        << opened->failure().message().toStdString();
    EXPECT_TRUE(opened->failure().message().contains(QStringLiteral("brakenvale_sql_missing")));
    EXPECT_FALSE(db.isOpen());
    const auto users = test::runTask(db.getAllUsers());
    ASSERT_TRUE(users && users->isFailure());
    // Later calls repeat the reason from the opening word for word, so a caller that never saw
    // open() fail still learns the cause.
    EXPECT_EQ(users->failure().message(), opened->failure().message());

    test::runTask(db.setMwKv(QStringLiteral("brakenvale_mw_columns"), QStringLiteral("c")));
    EXPECT_EQ(db.getMwKvSync(QStringLiteral("brakenvale_mw_columns")), QStringLiteral("c"));
    test::runTask(db.clearMwKv());
    // Checked last, after the set and the clear, so it covers those calls as well as the failed
    // opening.
    EXPECT_FALSE(QFileInfo::exists(dbFile()));
}

} // namespace
} // namespace brakenvale
