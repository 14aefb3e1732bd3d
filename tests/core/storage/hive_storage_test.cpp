#include "core/storage/hive_storage.h"

#include "core/security/memory_secure_storage.h"
#include "core/security/secure_storage.h"
#include "core/storage/box_file.h"
#include "core/storage/hive_path.h"
#include "core/utils/worker_pool.h"

#include "tests/support/run_task.h"

#include <QCborMap>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace brakenvale {
namespace {

using namespace std::chrono_literals;

class HiveStorageTest : public ::testing::Test {
protected:
    HiveStorageTest()
        : m_path(std::make_shared<HivePath>(m_dir.path())), m_secure(std::make_shared<MemorySecureStorage>()) {}

    std::unique_ptr<HiveStorage> openStore(bool chart = false) {
        auto store = std::make_unique<HiveStorage>(m_path, m_secure, HiveStorageTimeouts{40ms, 40ms, 40ms, 40ms});
        const auto done = test::runTask(store->init(!chart, chart));
        EXPECT_TRUE(done && done->isOk());
        return store;
    }
    QString folder() const { return QDir(m_dir.path()).filePath(QStringLiteral("brakenvale/hive")); }
    QByteArray fileBytes(const QString& box = QLatin1String(HiveStorage::kMainBox)) const {
        QFile file(BoxFile::filePath(folder(), box));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    // Writes entries straight into the main box file, as an older version or a damaged write would.
    void seedBox(const QList<std::pair<QCborValue, QCborValue>>& entries) {
        QDir().mkpath(folder());
        auto box = BoxFile::open(folder(), QLatin1String(HiveStorage::kMainBox));
        ASSERT_TRUE(box);
        ASSERT_TRUE(box.value()->putAll(entries));
    }

    QTemporaryDir m_dir;
    std::shared_ptr<HivePath> m_path;
    std::shared_ptr<MemorySecureStorage> m_secure;
};

TEST_F(HiveStorageTest, SecretsNeverReachTheFileAndOldInFileSecretsMigrate) {
    seedBox({{QStringLiteral("brakenvale_auth_token"), QStringLiteral("old-in-file-token")},
             {QStringLiteral("brakenvale_user_name"), QStringLiteral("alice")}});
    auto store = openStore();
    EXPECT_EQ(store->read<QString>(QStringLiteral("brakenvale_auth_token")), QStringLiteral("old-in-file-token"));
    EXPECT_EQ(m_secure->entries().value(QStringLiteral("brakenvale_app_storage/brakenvale_auth_token")),
              QStringLiteral("old-in-file-token"));
    EXPECT_FALSE(fileBytes().contains("old-in-file-token")) << "the migrated record is compacted away";

    test::runTask(store->save(QStringLiteral("brakenvale_refresh_token"), QStringLiteral("fresh-refresh")));
    test::runTask(store->saveAll({{QStringLiteral("brakenvale_auth_token"), QStringLiteral("fresh-access")},
                                  {QStringLiteral("brakenvale_user_id"), 42}}));
    EXPECT_EQ(store->read<QString>(QStringLiteral("brakenvale_auth_token")), QStringLiteral("fresh-access"));
    EXPECT_FALSE(fileBytes().contains("fresh-")) << "secret bytes in the box file";
    EXPECT_EQ(store->read<qint64>(QStringLiteral("brakenvale_user_id")), 42);

    // A new engine start reads the secrets from the credential store.
    store.reset();
    store = openStore();
    EXPECT_EQ(store->read<QString>(QStringLiteral("brakenvale_refresh_token")), QStringLiteral("fresh-refresh"));
    EXPECT_EQ(store->read<QString>(QStringLiteral("brakenvale_user_name")), QStringLiteral("alice"));
}

// What the box store tells a person: a damaged file moved aside at the opening (which file, and
// where it went), and a write that did not reach the disk (once, until a write lands again).
TEST_F(HiveStorageTest, ADamagedFileMovedAsideAndAFailedWriteAreTold) {
    seedBox({{QStringLiteral("a"), QStringLiteral("first")}, {QStringLiteral("b"), QStringLiteral("second")}});
    const QString path = BoxFile::filePath(folder(), QLatin1String(HiveStorage::kMainBox));
    QByteArray data = fileBytes();
    data[data.indexOf("second")] = 'X';
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
    }
    auto store = openStore();
    const QStringList opened = store->takeNotices();
    ASSERT_EQ(opened.size(), 1);
    const QStringList aside = QDir(folder()).entryList({QStringLiteral("*.corrupt-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(opened[0].contains(QDir::toNativeSeparators(path))) << opened[0].toStdString();
    EXPECT_TRUE(opened[0].contains(QDir::toNativeSeparators(QDir(folder()).filePath(aside[0]))))
        << opened[0].toStdString();
    EXPECT_TRUE(store->takeNotices().isEmpty()) << "told once";

    // No write grows the file past its size: each fails as on a full disk.
    int noticed = 0;
    QObject::connect(store.get(), &HiveStorage::noticed, [&] { ++noticed; });
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto savedUnderACap = [&](const char* key) {
        const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit capped = before;
        capped.rlim_cur = rlim_t(QFileInfo(path).size());
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &capped), 0);
        test::runTask(store->save(QString::fromLatin1(key), QStringLiteral("a value that does not fit")));
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previousSignal);
    };
    savedUnderACap("c");
    savedUnderACap("d");
    EXPECT_EQ(noticed, 1);
    const QStringList failed = store->takeNotices();
    ASSERT_EQ(failed.size(), 1) << "one notice for the writes that failed in a row";
    EXPECT_TRUE(failed[0].contains(QStringLiteral("could not save"))) << failed[0].toStdString();
    EXPECT_TRUE(failed[0].contains(QDir::toNativeSeparators(path))) << failed[0].toStdString();

    // A write that lands again: the next failure is told anew.
    test::runTask(store->save(QStringLiteral("e"), QStringLiteral("fifth")));
    EXPECT_TRUE(store->takeNotices().isEmpty());
    savedUnderACap("f");
    EXPECT_EQ(store->takeNotices().size(), 1);
}

// Keeps every thread of the program's worker pool busy while it lives, so that work handed to the
// pool waits in its queue: the box's read is then still under way, whatever the machine's speed,
// until a use waits for it (which takes the queued read and runs it itself).
class BusyWorkers {
public:
    BusyWorkers() : m_count(workerPool()->maxThreadCount()) {
        QSemaphore started;
        for (int i = 0; i < m_count; ++i) {
            workerPool()->start([this, &started] {
                started.release();
                m_release.acquire();
                m_left.release();
            });
        }
        started.acquire(m_count);
    }
    // Waits until every task has come out of its wait: a semaphore destroyed while a woken waiter
    // is still inside it leaves that worker stuck, and the program's end then waits on it.
    ~BusyWorkers() {
        m_release.release(m_count);
        m_left.acquire(m_count);
    }
    BusyWorkers(const BusyWorkers&) = delete;
    BusyWorkers& operator=(const BusyWorkers&) = delete;

private:
    int m_count = 0;
    QSemaphore m_release;
    QSemaphore m_left;
};

// The box is read on a worker: `init` has not ended when it returns. Uses made meanwhile wait for
// the read, so they see what is stored, and what they write or remove lands after it and wins, in
// memory and in the file. (The stores here keep the program's own time limits: a read held up
// by a busy machine is no failure of what is tested.)
TEST_F(HiveStorageTest, UsesWhileTheBoxIsReadSeeTheStoredValuesAndTheirWritesWin) {
    seedBox({{QStringLiteral("theme"), QStringLiteral("dark")},
             {QStringLiteral("server"), QStringLiteral("old.example")},
             {QStringLiteral("layout"), QStringLiteral("wide")}});
    {
        auto store = std::make_unique<HiveStorage>(m_path, m_secure, HiveStorageTimeouts{});
        std::optional<BusyWorkers> busy(std::in_place);
        auto opening = store->init(true, false);
        ASSERT_FALSE(store->isInitialized()) << "the box is read off the calling thread";
        EXPECT_EQ(store->read<QString>(QStringLiteral("theme")), QStringLiteral("dark"));
        auto saving = store->save(QStringLiteral("server"), QStringLiteral("new.example"));
        auto removing = store->remove(QStringLiteral("layout"));
        busy.reset();
        const auto opened = test::runTask(std::move(opening));
        ASSERT_TRUE(opened && opened->isOk());
        test::runTask(std::move(saving));
        test::runTask(std::move(removing));
        EXPECT_EQ(store->read<QString>(QStringLiteral("server")), QStringLiteral("new.example"));
        EXPECT_FALSE(store->contains(QStringLiteral("layout")));
        EXPECT_TRUE(store->takeNotices().isEmpty());
    }
    auto reopened = openStore();
    EXPECT_EQ(reopened->read<QString>(QStringLiteral("theme")), QStringLiteral("dark"));
    EXPECT_EQ(reopened->read<QString>(QStringLiteral("server")), QStringLiteral("new.example"));
    EXPECT_FALSE(reopened->contains(QStringLiteral("layout")));
}

// A damaged file read so is moved aside and told as at any opening; the uses made meanwhile see
// the records before the damage.
TEST_F(HiveStorageTest, UsesWhileADamagedBoxIsReadSeeTheRecordsBeforeTheDamage) {
    seedBox({{QStringLiteral("theme"), QStringLiteral("light")}});
    seedBox({{QStringLiteral("server"), QStringLiteral("lost.example")}});
    QByteArray data = fileBytes();
    data[data.indexOf("lost.example")] = 'X';
    {
        QFile file(BoxFile::filePath(folder(), QLatin1String(HiveStorage::kMainBox)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
    }
    auto damaged = std::make_unique<HiveStorage>(m_path, m_secure, HiveStorageTimeouts{});
    std::optional<BusyWorkers> busy(std::in_place);
    auto opening = damaged->init(true, false);
    ASSERT_FALSE(damaged->isInitialized());
    EXPECT_EQ(damaged->read<QString>(QStringLiteral("theme")), QStringLiteral("light"));
    EXPECT_FALSE(damaged->contains(QStringLiteral("server")));
    busy.reset();
    ASSERT_TRUE(test::runTask(std::move(opening)));
    EXPECT_EQ(damaged->takeNotices().size(), 1);
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("*.corrupt-*")}).size(), 1);
}

// On a full disk the session's values still answer from memory for the rest of the run (the
// sign-in and role that the live screens ask for), a removal holds too, and nothing of it is
// kept: the next start reads what the disk took.
TEST_F(HiveStorageTest, WhatTheDiskDoesNotTakeHoldsInMemoryForTheRun) {
    seedBox({{QStringLiteral("brakenvale_user_role"), QStringLiteral("admin")}});
    auto store = openStore();
    const QString path = BoxFile::filePath(folder(), QLatin1String(HiveStorage::kMainBox));
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto underACap = [&](auto write) {
        const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit capped = before;
        capped.rlim_cur = rlim_t(QFileInfo(path).size());
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &capped), 0);
        write();
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previousSignal);
    };
    underACap([&] {
        test::runTask(store->saveAll({{QStringLiteral("brakenvale_is_logged_in"), true},
                                      {QStringLiteral("brakenvale_user_role"), QStringLiteral("client")}}));
        test::runTask(store->save(QStringLiteral("brakenvale_user_id"), 5));
    });
    EXPECT_EQ(store->read<bool>(QStringLiteral("brakenvale_is_logged_in")), true);
    EXPECT_EQ(store->read<QString>(QStringLiteral("brakenvale_user_role")), QStringLiteral("client"));
    EXPECT_EQ(store->read<qint64>(QStringLiteral("brakenvale_user_id")), 5);
    EXPECT_TRUE(store->keys().contains(QStringLiteral("brakenvale_is_logged_in")));
    underACap([&] { test::runTask(store->remove(QStringLiteral("brakenvale_user_id"))); });
    EXPECT_FALSE(store->read<qint64>(QStringLiteral("brakenvale_user_id")).has_value()) << "the removal holds";
    const QStringList told = store->takeNotices();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QStringLiteral("not kept"))) << told[0].toStdString();

    // A write that lands answers from the disk again.
    test::runTask(store->save(QStringLiteral("brakenvale_user_role"), QStringLiteral("master")));
    EXPECT_EQ(store->read<QString>(QStringLiteral("brakenvale_user_role")), QStringLiteral("master"));
    store.reset();
    store = openStore();
    EXPECT_FALSE(store->read<bool>(QStringLiteral("brakenvale_is_logged_in")).has_value()) << "not kept";
    EXPECT_EQ(store->read<QString>(QStringLiteral("brakenvale_user_role")), QStringLiteral("master"));
}

TEST_F(HiveStorageTest, SizeCapsOnSaveAndAtStartUp) {
    seedBox({{QStringLiteral("brakenvale_user_data"), QString(6000, QLatin1Char('u'))},
             {QStringLiteral("brakenvale_wl_order_desktop_7"), QString(6000, QLatin1Char('w'))},
             {QStringLiteral("brakenvale_small"), QString(5000, QLatin1Char('s'))},
             {QStringLiteral("brakenvale_bytes"), QCborValue(QByteArray("raw"))}});
    auto store = openStore();
    EXPECT_FALSE(store->contains(QStringLiteral("brakenvale_user_data")));
    EXPECT_TRUE(store->contains(QStringLiteral("brakenvale_wl_order_desktop_7")));
    EXPECT_TRUE(store->contains(QStringLiteral("brakenvale_small")));
    EXPECT_FALSE(store->contains(QStringLiteral("brakenvale_bytes"))) << "an unreadable entry is deleted";

    test::runTask(store->save(QStringLiteral("brakenvale_a"), QString(50000, QLatin1Char('a'))));
    test::runTask(store->save(QStringLiteral("brakenvale_b"), QString(50001, QLatin1Char('b'))));
    test::runTask(store->saveAll({{QStringLiteral("brakenvale_c"), QString(50001, QLatin1Char('c'))}}));
    EXPECT_TRUE(store->contains(QStringLiteral("brakenvale_a")));
    EXPECT_FALSE(store->contains(QStringLiteral("brakenvale_b")));
    EXPECT_FALSE(store->contains(QStringLiteral("brakenvale_c")));
}

TEST_F(HiveStorageTest, EntryOfTheWrongKindReadsAsNothingAndIsDeleted) {
    auto store = openStore();
    test::runTask(store->save(QStringLiteral("brakenvale_is_logged_in"), QStringLiteral("yes")));
    EXPECT_EQ(store->read<bool>(QStringLiteral("brakenvale_is_logged_in")), std::nullopt);
    EXPECT_FALSE(store->contains(QStringLiteral("brakenvale_is_logged_in")));
    test::runTask(store->save(QStringLiteral("brakenvale_ratio"), 3));
    EXPECT_EQ(store->read<double>(QStringLiteral("brakenvale_ratio")), 3.0) << "an integer reads as a number";
}

TEST_F(HiveStorageTest, DeleteAllExceptKeepsTheKeepSetAndUserWatchlists) {
    seedBox({{7, QStringLiteral("integer key")}});
    auto store = openStore();
    struct Row {
        const char* key;
        bool kept;
    };
    const Row rows[] = {
        {"brakenvale_wl_items_desktop_7", true},     {"brakenvale_wl_items_desktop_default", false},
        {"brakenvale_wl_order_mobile_3", true},      {"brakenvale_wl_pending_adds_desktop_x", true},
        {"brakenvale_wl_catalog_web_1", false},      {"brakenvale_wl_spacers_anything", true},
        {"brakenvale_wl_spacers_reset_v2", true},    {"brakenvale_wl_items_desktop_", false},
        {"brakenvale_wl_other_desktop_7", false},    {"brakenvale_device_id", true},
        {"brakenvale_user_role", false},             {"brakenvale_auth_token", false},
        {"brakenvale_refresh_token", false},
    };
    for (const Row& row : rows)
        test::runTask(store->save(QLatin1String(row.key), QStringLiteral("v")));
    const auto done = test::runTask(store->deleteAllExcept({QStringLiteral("brakenvale_device_id")}));
    ASSERT_TRUE(done && done->isOk());
    for (const Row& row : rows)
        EXPECT_EQ(store->contains(QLatin1String(row.key)), row.kept) << row.key;
    EXPECT_FALSE(m_secure->entries().contains(QStringLiteral("brakenvale_app_storage/brakenvale_auth_token")));
    store.reset();
    auto box = BoxFile::open(folder(), QLatin1String(HiveStorage::kMainBox));
    ASSERT_TRUE(box);
    EXPECT_FALSE(box.value()->contains(7)) << "non-text keys always go";
}

// A sign-in's values go to the box's writer: reads answer them at once, a sign-out's clearing made
// while they are on their way wins over them, and what is still queued when the program quits is
// on disk at the next start.
TEST_F(HiveStorageTest, QueuedSessionValuesAreReadAtOnceClearedInOrderAndKeptAtQuit) {
    auto store = openStore();
    auto signingIn = store->saveAll({{QStringLiteral("brakenvale_user_id"), QStringLiteral("7")},
                                     {QStringLiteral("brakenvale_user_name"), QStringLiteral("alice")}});
    EXPECT_EQ(store->read<QString>(QStringLiteral("brakenvale_user_id")), QStringLiteral("7"));
    auto signingOut = store->deleteAllExcept({QStringLiteral("brakenvale_device_id")});
    EXPECT_FALSE(store->contains(QStringLiteral("brakenvale_user_name")));
    auto next = store->save(QStringLiteral("brakenvale_user_id"), QStringLiteral("8"));
    EXPECT_EQ(store->read<QString>(QStringLiteral("brakenvale_user_id")), QStringLiteral("8"));
    store.reset(); // the program quits with the writes on their way
    ASSERT_TRUE(test::runTask(std::move(signingIn)));
    ASSERT_TRUE(test::runTask(std::move(signingOut)));
    ASSERT_TRUE(test::runTask(std::move(next)));

    auto restarted = openStore();
    EXPECT_EQ(restarted->read<QString>(QStringLiteral("brakenvale_user_id")), QStringLiteral("8"));
    EXPECT_FALSE(restarted->contains(QStringLiteral("brakenvale_user_name")));
}

// A window engine's session comes from its launch arguments and goes with the engine: its box
// is in memory, one per engine, and no file of the box store holds it.
TEST_F(HiveStorageTest, ChartEnginesKeepABoxOfTheirOwnInMemoryOnly) {
    auto main = openStore();
    EXPECT_EQ(main->boxName(), QLatin1String(HiveStorage::kMainBox));
    auto first = openStore(true);
    auto second = openStore(true);
    ASSERT_TRUE(first->hasBox() && second->hasBox());
    test::runTask(first->save(QStringLiteral("brakenvale_user_id"), QStringLiteral("u-1")));
    test::runTask(first->save(QStringLiteral("brakenvale_auth_token"), QStringLiteral("window-token")));
    EXPECT_EQ(first->read<QString>(QStringLiteral("brakenvale_user_id")), QStringLiteral("u-1"));
    EXPECT_EQ(first->read<QString>(QStringLiteral("brakenvale_auth_token")), QStringLiteral("window-token"));
    EXPECT_EQ(second->read<QString>(QStringLiteral("brakenvale_user_id")), std::nullopt);
    EXPECT_EQ(main->read<QString>(QStringLiteral("brakenvale_auth_token")), std::nullopt);
    EXPECT_FALSE(QFile::exists(BoxFile::filePath(folder(), QLatin1String(HiveStorage::kSecondaryBox))));
    const QStringList files = QDir(folder()).entryList(QDir::Files);
    for (const QString& file : files)
        EXPECT_TRUE(file.startsWith(QLatin1String(HiveStorage::kMainBox) + QLatin1Char('.'))) << file.toStdString();
}

TEST_F(HiveStorageTest, MainEngineRefusesABoxHeldByAnotherCopyAndNeverDeletesIt) {
    auto holder = openStore();
    test::runTask(holder->save(QStringLiteral("brakenvale_device_id"), QStringLiteral("device-1")));
    HiveStorage second(m_path, m_secure, HiveStorageTimeouts{20ms, 20ms, 20ms, 20ms});
    bool settled = false;
    QObject::connect(&second, &HiveStorage::settled, [&settled] { settled = true; });
    const auto opened = test::runTask(second.init(true, false), 2s);
    ASSERT_TRUE(opened) << "the main engine's opening is bounded";
    ASSERT_TRUE(opened->isFailure());
    EXPECT_TRUE(opened->failure().message().contains(QStringLiteral("another running copy of Brakenvale")))
        << opened->failure().message().toStdString();
    EXPECT_TRUE(opened->failure().message().contains(folder()));
    EXPECT_TRUE(settled);
    EXPECT_FALSE(second.hasBox());
    EXPECT_EQ(second.initFailure(), opened->failure().message());
    EXPECT_EQ(holder->read<QString>(QStringLiteral("brakenvale_device_id")), QStringLiteral("device-1"));
    holder.reset();
    auto next = openStore();
    EXPECT_EQ(next->read<QString>(QStringLiteral("brakenvale_device_id")), QStringLiteral("device-1"));
}

// A credential store whose reads take a while, with the memory store's entries.
class SlowReadSecureStorage final : public SecureStorage {
public:
    explicit SlowReadSecureStorage(std::chrono::milliseconds delay) : m_delay(delay) {}
    QCoro::Task<Result<Unit>> init() override { co_return Unit{}; }
    QCoro::Task<Result<std::optional<QString>>> read(QString name) override {
        auto pause = QCoro::sleepFor(m_delay);
        co_await std::move(pause);
        Result<std::optional<QString>> stored = co_await m_memory.read(name);
        co_return stored;
    }
    QCoro::Task<Result<Unit>> write(QString name, QString value) override {
        Result<Unit> written = co_await m_memory.write(name, value);
        co_return written;
    }
    QCoro::Task<Result<Unit>> remove(QString name) override {
        Result<Unit> removed = co_await m_memory.remove(name);
        co_return removed;
    }
    MemorySecureStorage m_memory;

private:
    std::chrono::milliseconds m_delay;
};

TEST_F(HiveStorageTest, ASignInWhileTheStoreOpensKeepsItsTokens) {
    const QString entry = QLatin1String(HiveStorage::kMainBox) + QStringLiteral("/brakenvale_auth_token");
    const QString refreshEntry = QLatin1String(HiveStorage::kMainBox) + QStringLiteral("/brakenvale_refresh_token");
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        auto secure = std::make_shared<SlowReadSecureStorage>(std::chrono::milliseconds(round % 3));
        test::runTask(secure->write(entry, QStringLiteral("previous-run")));
        test::runTask(secure->write(refreshEntry, QStringLiteral("previous-refresh")));
        HiveStorage store(m_path, secure, HiveStorageTimeouts{40ms, 40ms, 40ms, 40ms});
        bool done = false;
        // Arguments, not captures: the lambda object is gone while the coroutine still runs.
        auto opening = [](HiveStorage* target, bool* finished) -> QCoro::Task<> {
            co_await target->init(true, false);
            *finished = true;
        }(&store, &done);
        // The sign-in lands while the stored secrets are being read (or before the box is there).
        test::runTask(store.save(QStringLiteral("brakenvale_auth_token"), QStringLiteral("signed-in")));
        test::runTask(store.remove(QStringLiteral("brakenvale_refresh_token")));
        EXPECT_EQ(store.read<QString>(QStringLiteral("brakenvale_auth_token")), QStringLiteral("signed-in"));
        ASSERT_TRUE(test::waitUntil([&] { return done; }, 2s));
        EXPECT_EQ(store.read<QString>(QStringLiteral("brakenvale_auth_token")), QStringLiteral("signed-in"));
        EXPECT_FALSE(store.read<QString>(QStringLiteral("brakenvale_refresh_token")));
        EXPECT_EQ(secure->m_memory.entries().value(entry), QStringLiteral("signed-in"));
        EXPECT_FALSE(secure->m_memory.entries().contains(refreshEntry));
        EXPECT_FALSE(fileBytes().contains("signed-in"));
    }
}

TEST(HiveStorageWithoutBox, ReadsNothingAndIgnoresWritesButKeepsTheSessionsTokensInMemory) {
    HiveStorage store;
    EXPECT_FALSE(test::runTask(store.init(true, false))->isOk());
    EXPECT_FALSE(store.initFailure().isEmpty());
    test::runTask(store.save(QStringLiteral("brakenvale_user_id"), 1));
    EXPECT_EQ(store.read<qint64>(QStringLiteral("brakenvale_user_id")), std::nullopt);
    EXPECT_TRUE(store.keys().isEmpty());

    test::runTask(store.saveAll({{QStringLiteral("brakenvale_auth_token"), QStringLiteral("access")},
                                 {QStringLiteral("brakenvale_refresh_token"), QStringLiteral("refresh")},
                                 {QStringLiteral("brakenvale_is_logged_in"), true}}));
    EXPECT_EQ(store.read<QString>(QStringLiteral("brakenvale_auth_token")), QStringLiteral("access"));
    EXPECT_EQ(store.read<QString>(QStringLiteral("brakenvale_refresh_token")), QStringLiteral("refresh"));
    EXPECT_EQ(store.read<bool>(QStringLiteral("brakenvale_is_logged_in")), std::nullopt);
    // The session's end removes them.
    ASSERT_TRUE(test::runTask(store.deleteAllExcept({QStringLiteral("brakenvale_refresh_token")}))->isOk());
    EXPECT_EQ(store.read<QString>(QStringLiteral("brakenvale_auth_token")), std::nullopt);
    EXPECT_EQ(store.read<QString>(QStringLiteral("brakenvale_refresh_token")), QStringLiteral("refresh"));
    ASSERT_TRUE(test::runTask(store.remove(QStringLiteral("brakenvale_refresh_token")))->isOk());
    EXPECT_TRUE(store.keys().isEmpty());
}

} // namespace
} // namespace brakenvale
