/*
 * Exercises the program's start against real objects in a temporary folder: the window size, the
 * time limits, the opening of the box store and the database, the held openings, and the failure
 * screen. The storage tests share one fixture whose startup() builds a StorageStartup with 100ms
 * limits and records each store its factories make, so a test can compare what the engine's
 * registry holds with what was created. Some tests drive initializeStorage directly, others run
 * the whole configureGlobalDependencies and read the failure text. Work that outlives a limit is
 * counted through shared counters and waited for before the test lets go of its objects.
 */
#include "core/di/engine.h"
#include "core/network/api_environment_state.h"
#include "core/security/memory_secure_storage.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "core/utils/with_timeout.h"
#include "core/widgets/common/after_next_frame.h"
#include "injection_container.h"
#include "root/bootstrap_view.h"
#include "root/desktop_window.h"
#include "root/global_dependencies.h"
#include "root/shared_pool_hold.h"
#include "root/storage_startup.h"

#include "tests/support/counting_secure_storage.h"
#include "tests/support/read_only_folder.h"
#include "tests/support/run_task.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace brakenvale;
using namespace std::chrono_literals;

namespace {

// The value a slow read answers once its delay has passed. A free function with its own copies:
// the read may resume after the store, and the test that made it, are gone. `running` counts
// the reads not yet answered.
QCoro::Task<Result<std::optional<QString>>>
slowSecureValueAfter(std::chrono::milliseconds delay, std::optional<QString> value, std::shared_ptr<int> running) {
    // QCoro tasks run at once up to their first suspension, so the count is already up when the
    // caller gets the task back.
    ++*running;
    co_await QCoro::sleepFor(delay);
    --*running;
    co_return value;
}

// An opening of the database that succeeds after `delay`; `running` counts those not yet ended.
QCoro::Task<Result<Unit>> openingAfter(std::chrono::milliseconds delay, std::shared_ptr<int> running) {
    // As with the slow read, the count rises within the call itself, so TearDown can't see 0 while
    // an opening is under way.
    ++*running;
    co_await QCoro::sleepFor(delay);
    --*running;
    co_return Unit{};
}

// A credential store whose reads take `delay`: a box store over it opens slowly.
class SlowSecureStorage final : public SecureStorage {
public:
    explicit SlowSecureStorage(std::chrono::milliseconds delay) : m_delay(delay) {}
    QCoro::Task<Result<Unit>> init() override { co_return Unit{}; }
    // Reads the value now and answers it later, so nothing of this object is touched after
    // the wait.
    QCoro::Task<Result<std::optional<QString>>> read(QString name) override {
        // An optional keeps a name that is not stored apart from one stored with an empty text.
        std::optional<QString> value;
        if (m_values.contains(name))
            value = m_values.value(name);
        // This method is a plain function handing over another coroutine's task. Were it a
        // coroutine itself, its frame would keep a pointer to this object across the delay.
        return slowSecureValueAfter(m_delay, value, readsRunning);
    }
    QHash<QString, QString> m_values;
    // Shared with the waiting reads, so a read that ends after the store is gone still has a
    // counter to lower.
    std::shared_ptr<int> readsRunning = std::make_shared<int>(0);
    QCoro::Task<Result<Unit>> write(QString, QString) override { co_return Unit{}; }
    QCoro::Task<Result<Unit>> remove(QString) override { co_return Unit{}; }

private:
    std::chrono::milliseconds m_delay;
};

// `done` is a bare pointer written after the wait, so the caller's variable must live until the
// task has really ended, also when the caller stopped waiting for it.
QCoro::Task<int> valueAfter(std::chrono::milliseconds delay, int value, bool* done) {
    co_await QCoro::sleepFor(delay);
    *done = true;
    co_return value;
}

// The wait comes first so that the exception is raised in a resumed coroutine, after the caller
// has already received the task, and not during the call.
QCoro::Task<int> throwing() {
    co_await QCoro::sleepFor(1ms);
    throw std::runtime_error("boom");
}

// Gives each storage test its own folder, engine and recording factories. A test may change
// hiveTimeouts, or any field of the returned StorageStartup, before it runs the start.
class StorageStartupTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // The start gives up on a slow opening but leaves it running: it ends before the test does.
    void TearDown() override {
        // The opener sleeps 400ms, so 3s leaves ample room. Tests that never use slowOpening()
        // find the count at 0 and pass straight on.
        EXPECT_TRUE(brakenvale::test::waitUntil([this] { return *openingsRunning == 0; }, 3s));
    }

    // An opener slower than the start's limit.
    std::function<QCoro::Task<Result<Unit>>(std::shared_ptr<DatabaseHelper>)> slowOpening() {
        // The helper passed in is ignored and never opened; only the time passes. The closure
        // holds the counter itself and not the fixture, so it can be copied into a test's table of
        // cases.
        return [running = openingsRunning](std::shared_ptr<DatabaseHelper>) { return openingAfter(400ms, running); };
    }

    // Both factories capture `this`, so the result must not be used after the fixture. Every call
    // makes a new path object on the same folder, which lets two starts in one test meet the same
    // files.
    StorageStartup startup(std::shared_ptr<SecureStorage> secure) {
        auto path = std::make_shared<HivePath>(dir.path());
        StorageStartup s;
        s.secureStorage = secure;
        // hiveTimeouts is read when the factory runs, not when startup() is called. lastHive keeps
        // just the newest store: a second run drops the fixture's hold on the one before.
        s.hiveStorage = [this, path, secure] {
            lastHive = std::make_shared<HiveStorage>(path, secure, hiveTimeouts);
            return lastHive;
        };
        // Helpers are kept in the order they were made, which is how a test tells the first helper
        // from the one that replaced it.
        s.database = [this, path, secure](bool memoryOnly) {
            auto helper = std::make_shared<DatabaseHelper>(path, secure, memoryOnly);
            madeDatabases.push_back(helper);
            return helper;
        };
        // Both limits lie well under the 400ms of the slow reads and openings, so those exceed
        // them while an ordinary local opening has time to finish.
        s.hiveTimeout = 100ms;
        s.databaseTimeout = 100ms;
        return s;
    }

    // Declared first and so destroyed last: the engine and the stores are gone before the folder
    // their files lie in is removed.
    QTemporaryDir dir;
    Engine engine;
    HiveStorageTimeouts hiveTimeouts;
    std::shared_ptr<HiveStorage> lastHive;
    std::vector<std::shared_ptr<DatabaseHelper>> madeDatabases;
    std::shared_ptr<int> openingsRunning = std::make_shared<int>(0);
};

} // namespace

// Each side is 70% of the given one, held between 1280x720 and 1920x1080. 2000x1200 gives 1400x840
// untouched; 1000x600 would give 700x420 and is raised to the minimum; 3000x2000 would give
// 2100x1400 and is cut to the maximum.
TEST(DesktopWindowSize, SeventyPercentClampedToTheBounds) {
    struct Case {
        QSize current;
        QSize expected;
    };
    // An empty size is answered as if it were 1920x1080, giving 1344x756. The last two sizes lie
    // right at the bounds: 1828x1028 comes to 1279.6x719.6 and 2743x1543 to 1920.1x1080.1, and
    // both must end on the bound itself.
    const Case cases[] = {
        {{1000, 600}, {1280, 720}},  {{2000, 1200}, {1400, 840}}, {{3000, 2000}, {1920, 1080}},
        {{1920, 1080}, {1344, 756}}, {{0, 0}, {1344, 756}},        {{1828, 1028}, {1280, 720}},
        {{2743, 1543}, {1920, 1080}},
    };
    for (const Case& c : cases) {
        // Names the size in a failure's message, since all the cases share one expectation line.
        SCOPED_TRACE(testing::Message() << c.current.width() << "x" << c.current.height());
        EXPECT_EQ(desktopWindowSize(c.current), c.expected);
    }
}

TEST(DesktopWindowSize, WindowIsCentredOnItsScreenAndNeverBelowTheMinimum) {
    QWidget window;
    configureDesktopWindow(window);
    EXPECT_EQ(window.minimumSize(), kMinimumWindowSize);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Brakenvale"));
    // The available geometry leaves out task bars and docks, so both the 70% and the centre are
    // taken from the part of the screen a window can use.
    const QRect available = window.screen()->availableGeometry();
    EXPECT_EQ(window.size(), desktopWindowSize(available.size()));
    // The rectangle keeps its size and only moves, so its top left corner is where a window of
    // that size stands when centred.
    QRect expected(QPoint(), window.size());
    expected.moveCenter(available.center());
    EXPECT_EQ(window.pos(), expected.topLeft());
}

TEST(WithTimeout, FinishedInTimeGivesTheValueAndErrors) {
    bool done = false;
    auto ok = brakenvale::test::runTask(withTimeout(valueAfter(1ms, 7, &done), 1s));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->finished());
    EXPECT_EQ(ok->value, 7);

    // The exception does not come out of the wait: it is handed back in `error`, and a task that
    // threw counts as finished, not as timed out.
    auto failed = brakenvale::test::runTask(withTimeout(throwing(), 1s));
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->finished());
    EXPECT_TRUE(failed->error);
}

TEST(WithTimeout, GivingUpLeavesTheWorkRunningToItsEnd) {
    bool done = false;
    // The limit of 20ms passes long before the 200ms of work, so `done` must still be false when
    // the wait gives up.
    auto waited = brakenvale::test::runTask(withTimeout(valueAfter(200ms, 1, &done), 20ms));
    ASSERT_TRUE(waited);
    EXPECT_TRUE(waited->timedOut());
    EXPECT_FALSE(done);
    // Shows that the work was not cancelled, and keeps `done` alive until the coroutine has
    // written to it.
    EXPECT_TRUE(brakenvale::test::waitUntil([&] { return done; }, 2s));
}

// The read takes 400ms and the start waits 100ms, so the start returns with the box still opening.
// A late store is registered all the same, unlike one whose opening fails, which ends the start.
TEST_F(StorageStartupTest, SlowBoxStoreIsRegisteredAsItIsAndFinishesOpening) {
    auto secure = std::make_shared<SlowSecureStorage>(400ms);
    // The credential store's name for a secret is the box name, a slash and the key; the box store
    // is asked for it further down by the key alone.
    secure->m_values.insert(QStringLiteral("brakenvale_app_storage/brakenvale_auth_token"), QStringLiteral("T"));
    auto s = startup(secure);
    ASSERT_TRUE(brakenvale::test::runTask(initializeStorage(engine, s, true)));
    auto registered = engine.registry().get<HiveStorage>();
    EXPECT_EQ(registered, lastHive);
    EXPECT_TRUE(engine.registry().isRegistered<DatabaseHelper>());
    // Still opening: the secret is not loaded yet; the same store serves it once open.
    EXPECT_FALSE(registered->read<QString>(QStringLiteral("brakenvale_auth_token")));
    EXPECT_TRUE(brakenvale::test::waitUntil(
        [&] { return registered->read<QString>(QStringLiteral("brakenvale_auth_token")) == QStringLiteral("T"); }, 3s));
    // The opening goes on to its last read before the test ends.
    EXPECT_TRUE(brakenvale::test::waitUntil([&] { return *secure->readsRunning == 0; }, 3s));
}

// The start of the main window with its failure screen, as the entry point runs it.
QString mainStartFailure(Engine& engine, GlobalDependencyInputs inputs) {
    // A start that returns normally gives an empty string, which callers read as no failure. An
    // exception is passed through the real view, so the text compared is the one a person sees,
    // heading included.
    try {
        brakenvale::test::runTask(configureGlobalDependencies(engine, inputs, {.configureDesktopWindow = false}), 20s);
    } catch (const std::exception& e) {
        BootstrapView view;
        view.showFailure(QString::fromUtf8(e.what()));
        return view.failureText();
    }
    return {};
}

TEST_F(StorageStartupTest, AMainStoreThatCannotOpenEndsTheStartPlainly) {
    // Each test here that runs configureGlobalDependencies registers an ApiEnvironmentState
    // beforehand.
    engine.registry().registerInstance<ApiEnvironmentState>(std::make_shared<ApiEnvironmentState>());
    GlobalDependencyInputs inputs;
    // No test creates this file. Its absence does not end the start, as the test with the empty
    // lock files shows by expecting no failure.
    inputs.envFilePath = dir.filePath(QStringLiteral("missing.env"));
    inputs.storage = startup(std::make_shared<MemorySecureStorage>());
    // Set only if the start gets as far as its services, so it proves that the storage failure
    // came first and stopped everything after it.
    bool registryRan = false;
    inputs.registerServices = [&registryRan](Engine&) -> QCoro::Task<> {
        registryRan = true;
        co_return;
    };
    // The box folder's place is taken by a file: the store cannot open.
    QFile blocker(dir.filePath(QStringLiteral("brakenvale")));
    // Opening for writing creates the file, and a folder of the same name can no longer be made in
    // its place.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString failure = mainStartFailure(engine, inputs);
    EXPECT_TRUE(failure.startsWith(QStringLiteral("App failed to start.\n\nThe local storage could not be opened: ")))
        << failure.toStdString();
    EXPECT_FALSE(registryRan) << "nothing that could sign in is set up";
    // A store that failed must not be left behind where other code could find it and take it for a
    // working one.
    EXPECT_FALSE(engine.registry().isRegistered<HiveStorage>());
}

TEST_F(StorageStartupTest, AMainBoxHeldByAnotherCopyEndsTheStartInsteadOfSigningInWithoutIt) {
    // Another copy of the program on the same data folder holds the main box.
    auto otherCopy = std::make_shared<HiveStorage>(std::make_shared<HivePath>(dir.path()), std::make_shared<MemorySecureStorage>());
    // The first store has to hold the box before the start begins. It stays alive to the end of
    // the test, so the box is never free during the start.
    ASSERT_TRUE(brakenvale::test::runTask(otherCopy->init(true, false))->isOk());
    brakenvale::test::runTask(otherCopy->save(QStringLiteral("brakenvale_device_id"), QStringLiteral("theirs")));

    engine.registry().registerInstance<ApiEnvironmentState>(std::make_shared<ApiEnvironmentState>());
    // Must be set before the start, as the factory reads it while making the store. The start's
    // own 50ms pass first, yet the box's wait of up to 300ms decides: the failure has to name the
    // other copy.
    hiveTimeouts = HiveStorageTimeouts{300ms, 300ms, 300ms, 300ms};
    GlobalDependencyInputs inputs;
    inputs.envFilePath = dir.filePath(QStringLiteral("missing.env"));
    inputs.storage = startup(std::make_shared<MemorySecureStorage>());
    inputs.storage.hiveTimeout = 50ms; // shorter than the box's own wait: the start still waits for its outcome
    inputs.registerServices = [](Engine&) -> QCoro::Task<> { co_return; };
    const QString failure = mainStartFailure(engine, inputs);
    EXPECT_TRUE(failure.contains(QStringLiteral("The local storage could not be opened: another running copy of Brakenvale is using ")))
        << failure.toStdString();
    EXPECT_FALSE(engine.registry().isRegistered<HiveStorage>());
    // The failed start must not have disturbed the box of the copy that holds it.
    EXPECT_EQ(otherCopy->read<QString>(QStringLiteral("brakenvale_device_id")), QStringLiteral("theirs"));
}

TEST_F(StorageStartupTest, LockFilesLeftEmptyByAKilledStartNeverStopTheNextOne) {
    // A kill between the creation of a lock file and its write leaves it empty.
    const QString hive = QDir(dir.path()).filePath(QStringLiteral("brakenvale/hive"));
    ASSERT_TRUE(QDir().mkpath(hive));
    // Covers both the main box's lock and the secondary one, since an empty file under either name
    // could block an opening.
    for (const char* name : {"brakenvale_app_storage.lock", "brakenvale_app_storage_secondary.lock"}) {
        QFile left(QDir(hive).filePath(QString::fromLatin1(name)));
        // Nothing is written, and QFile closes itself at the end of each round, which leaves two
        // files of zero bytes.
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    }
    engine.registry().registerInstance<ApiEnvironmentState>(std::make_shared<ApiEnvironmentState>());
    GlobalDependencyInputs inputs;
    inputs.envFilePath = dir.filePath(QStringLiteral("missing.env"));
    inputs.storage = startup(std::make_shared<MemorySecureStorage>());
    inputs.registerServices = [](Engine&) -> QCoro::Task<> { co_return; };
    EXPECT_EQ(mainStartFailure(engine, inputs), QString());
    ASSERT_TRUE(engine.registry().isRegistered<HiveStorage>());
    // The start may return at its 100ms limit with the box still opening, so the box is waited for
    // instead of being expected at once.
    EXPECT_TRUE(brakenvale::test::waitUntil([&] { return engine.registry().get<HiveStorage>()->hasBox(); }, 3s));
}

// A window engine's box is in memory: an unusable data folder does not stop it.
// A data folder that cannot be written, a lock file left in it, ends the start with the folder
// and the cause a person can act on, never as another copy running nor a lock without a reason.
TEST_F(StorageStartupTest, AReadOnlyDataFolderEndsTheStartNamingTheFolderAndWhy) {
    const QString hive = QDir(dir.path()).filePath(QStringLiteral("brakenvale/hive"));
    ASSERT_TRUE(QDir().mkpath(hive));
    QFile left(QDir(hive).filePath(QStringLiteral("brakenvale_app_storage.lock")));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    // Unlike the empty files of the test before, this lock has content, and the failure must still
    // be put down to the folder and not to a running copy.
    left.write("999999\nbrakenvale\nhost");
    // Closing writes out what QFile has buffered, which has to happen before the folder turns
    // read-only.
    left.close();
    engine.registry().registerInstance<ApiEnvironmentState>(std::make_shared<ApiEnvironmentState>());
    GlobalDependencyInputs inputs;
    inputs.envFilePath = dir.filePath(QStringLiteral("missing.env"));
    inputs.storage = startup(std::make_shared<MemorySecureStorage>());
    inputs.registerServices = [](Engine&) -> QCoro::Task<> { co_return; };
    QString failure;
    {
        // The guard lives for the start alone, so it ends before the checks and before the
        // temporary folder is removed.
        const brakenvale::test::ReadOnlyFolder readOnly(hive);
        failure = mainStartFailure(engine, inputs);
    }
    // The message shows the path as the platform writes it, with backslashes on Windows, so the
    // expected path is converted the same way.
    EXPECT_TRUE(failure.contains(QStringLiteral("Brakenvale cannot write to its data folder ") +
                                 QDir::toNativeSeparators(hive)))
        << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("Make the folder writable"))) << failure.toStdString();
    // The folder's own sentences end the text, each ended once.
    EXPECT_TRUE(failure.endsWith(QStringLiteral("start Brakenvale again."))) << failure.toStdString();
    // Catches a full stop added after a sentence that already ends with one.
    EXPECT_FALSE(failure.contains(QStringLiteral(".."))) << failure.toStdString();
    EXPECT_FALSE(engine.registry().isRegistered<HiveStorage>());
}

TEST_F(StorageStartupTest, AChartEngineKeepsItsStoreInMemoryWhateverTheFolder) {
    // Has to be set before the storage is initialised, as it decides whether the store goes to
    // memory or to the folder.
    engine.setChartWindowEngine(true);
    auto s = startup(std::make_shared<MemorySecureStorage>());
    // The same obstacle that ends a main window's start in an earlier test; here the box must be
    // there as soon as the start returns, without a wait.
    QFile blocker(dir.filePath(QStringLiteral("brakenvale")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_TRUE(brakenvale::test::runTask(initializeStorage(engine, s, false)));
    auto registered = engine.registry().get<HiveStorage>();
    EXPECT_TRUE(registered->hasBox());
    EXPECT_TRUE(engine.registry().isRegistered<DatabaseHelper>());
}

TEST_F(StorageStartupTest, DatabaseTimeOutRegistersAHelperThatOpensOnFirstUse) {
    auto s = startup(std::make_shared<MemorySecureStorage>());
    // The first helper's opening is still running when the 100ms limit passes, so the start sets
    // that helper aside and makes another.
    s.openDatabase = slowOpening();
    ASSERT_TRUE(brakenvale::test::runTask(initializeStorage(engine, s, true)));
    auto registered = engine.registry().get<DatabaseHelper>();
    // Index 0 is the helper whose opening was given up, index 1 its replacement. The replacement
    // is registered closed, so the start doesn't wait a second time.
    ASSERT_EQ(madeDatabases.size(), 2u);
    EXPECT_EQ(registered, madeDatabases[1]);
    EXPECT_FALSE(registered->isOpen());
    // This is the helper's own opening, not the slow opener. It succeeds on disk: a timeout must
    // not turn the database into one held in memory, which would lose its data at exit.
    auto opened = brakenvale::test::runTask(registered->open());
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->isOk());
    EXPECT_FALSE(registered->memoryOnly());
}

// The main window's start registers its database closed; what is asked of it meanwhile waits for
// the opening, which keeps the start's limit and leaves the same helper in place either way.
TEST_F(StorageStartupTest, AHeldDatabaseOpensWhenReleasedAndServesWhatWaitedForIt) {
    auto s = startup(std::make_shared<MemorySecureStorage>());
    s.deferDatabase = true;
    ASSERT_TRUE(brakenvale::test::runTask(initializeStorage(engine, s, true)));
    auto registered = engine.registry().get<DatabaseHelper>();
    ASSERT_EQ(madeDatabases.size(), 1u);
    EXPECT_FALSE(registered->isOpen());
    // Registering a held helper must not touch the disk.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("brakenvale/brakenvale.db"))));

    std::optional<Result<int>> cleared;
    // The lambda captures nothing on purpose: parameters are copied into the coroutine's frame,
    // while captures stay in the closure, a temporary gone at the end of this statement, long
    // before the clear resumes.
    auto clearing = [](std::shared_ptr<DatabaseHelper> db, std::optional<Result<int>>* out) -> QCoro::Task<> {
        *out = co_await db->clearCache();
    }(registered, &cleared);
    // Twenty rounds of the event loop give the clear every chance to run, so its missing result
    // shows that it waits and not merely that it hasn't had a turn.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(cleared.has_value()) << "the clear waits for the opening";
    EXPECT_FALSE(registered->isOpen());

    ASSERT_TRUE(brakenvale::test::runTask(openHeldDatabase(engine, s)));
    EXPECT_TRUE(registered->isOpen());
    // The helper must stay the same object, because callers already hold it and wait on it. The
    // timeout test without the hold expects a second helper instead.
    EXPECT_EQ(engine.registry().get<DatabaseHelper>(), registered);
    // The waiting clear resumes through the event loop, possibly after openHeldDatabase has
    // returned.
    ASSERT_TRUE(brakenvale::test::waitUntil([&] { return cleared.has_value(); }, 3s));
    EXPECT_TRUE(cleared->isOk());
}

TEST_F(StorageStartupTest, AHeldDatabaseThatDoesNotOpenInTimeOpensAtItsNextUse) {
    struct Case {
        const char* name;
        std::function<QCoro::Task<Result<Unit>>(std::shared_ptr<DatabaseHelper>)> opener;
    };
    // The two ways an opening can go wrong, by time and by error, must leave the same state
    // behind.
    const std::vector<Case> cases = {
        {"slower than the limit", slowOpening()},
        {"failing",
         [](std::shared_ptr<DatabaseHelper>) -> QCoro::Task<Result<Unit>> {
             co_return CacheFailure(QStringLiteral("disk gone"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round needs an engine of its own, because a registry refuses a type it already
        // holds.
        Engine target;
        auto s = startup(std::make_shared<MemorySecureStorage>());
        s.deferDatabase = true;
        s.openDatabase = c.opener;
        ASSERT_TRUE(brakenvale::test::runTask(initializeStorage(target, s, true)));
        auto registered = target.registry().get<DatabaseHelper>();
        // Neither the timeout nor the failure comes out of this call as an exception.
        ASSERT_TRUE(brakenvale::test::runTask(openHeldDatabase(target, s)));
        EXPECT_EQ(target.registry().get<DatabaseHelper>(), registered);
        // The hold has to be lifted even though the opening went wrong; otherwise the open() below
        // would wait for a release that never comes.
        EXPECT_FALSE(registered->isOpeningHeld());
        auto opened = brakenvale::test::runTask(registered->open());
        ASSERT_TRUE(opened);
        EXPECT_TRUE(opened->isOk());
        madeDatabases.clear();
        // Lets go of this round's store, which works on the same folder. Kept alive, it could
        // still hold the main box when the next round's start asks for it.
        lastHive.reset();
    }
}

// The main window's start reaches the credential store only once released. The launch still
// discards the last run's tokens (the release does not bring them back), and a token saved
// meanwhile, by a sign-in, wins over the stored one.
TEST_F(StorageStartupTest, HeldCredentialsAreReadAfterTheReleaseAndWhatWasSavedMeanwhileWins) {
    auto secure = std::make_shared<brakenvale::test::CountingSecureStorage>();
    ASSERT_TRUE(brakenvale::test::runTask(
        secure->write(QStringLiteral("brakenvale_app_storage/brakenvale_auth_token"), QStringLiteral("old access"))));
    ASSERT_TRUE(brakenvale::test::runTask(secure->write(
        QStringLiteral("brakenvale_app_storage/brakenvale_refresh_token"), QStringLiteral("old refresh"))));
    // The two writes above were counted as well, so counting starts again here.
    secure->calls = 0;
    auto s = startup(secure);
    s.deferCredentials = true;
    ASSERT_TRUE(brakenvale::test::runTask(initializeStorage(engine, s, true)));
    auto hive = engine.registry().get<HiveStorage>();
    EXPECT_TRUE(hive->hasBox());
    EXPECT_EQ(secure->calls, 0) << "nothing reached the credential store before the release";
    EXPECT_FALSE(hive->read<QString>(QStringLiteral("brakenvale_auth_token")));

    // Saved before the release, this value stays with the box store for now: the credential
    // store's count must still be 0 afterwards.
    brakenvale::test::runTask(
        hive->save(QStringLiteral("brakenvale_refresh_token"), QCborValue(QStringLiteral("new"))));
    EXPECT_EQ(secure->calls, 0);

    brakenvale::test::runTask(readHeldCredentials(engine, s));
    EXPECT_GT(secure->calls, 0);
    // The store began with "old access" and "old refresh". After the release the access token is
    // gone both here and in the credential store, and the refresh token is "new" in both.
    EXPECT_FALSE(hive->read<QString>(QStringLiteral("brakenvale_auth_token")));
    EXPECT_EQ(hive->read<QString>(QStringLiteral("brakenvale_refresh_token")), QStringLiteral("new"));
    EXPECT_FALSE(secure->entries().contains(QStringLiteral("brakenvale_app_storage/brakenvale_auth_token")));
    EXPECT_EQ(secure->entries().value(QStringLiteral("brakenvale_app_storage/brakenvale_refresh_token")),
              QStringLiteral("new"));
}

TEST_F(StorageStartupTest, ChartEngineUsesMemoryAndLeavesTheSavedEnvironment) {
    engine.setChartWindowEngine(true);
    // The test keeps its own pointer to the registered state so it can read the value after the
    // start.
    auto environment = std::make_shared<ApiEnvironmentState>();
    engine.registry().registerInstance<ApiEnvironmentState>(environment);
    auto s = startup(std::make_shared<MemorySecureStorage>());
    ASSERT_TRUE(brakenvale::test::runTask(initializeStorage(engine, s, false)));
    EXPECT_TRUE(engine.registry().get<DatabaseHelper>()->memoryOnly());
    EXPECT_EQ(environment->current(), ApiEnvironment::prod);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("brakenvale/brakenvale.db"))));
}

TEST_F(StorageStartupTest, MainEngineAppliesTheSavedEnvironment) {
    auto environment = std::make_shared<ApiEnvironmentState>();
    engine.registry().registerInstance<ApiEnvironmentState>(environment);
    {
        // An earlier run chose UAT.
        Engine earlier;
        // The choice is saved through a complete start on the same folder. The credential store is
        // a new one each time, so only the folder can carry the value over.
        auto s = startup(std::make_shared<MemorySecureStorage>());
        ASSERT_TRUE(brakenvale::test::runTask(initializeStorage(earlier, s, true)));
        ASSERT_TRUE(brakenvale::test::runTask(
            earlier.registry().get<HiveStorage>()->save(QStringLiteral("brakenvale_api_environment"), QCborValue(QStringLiteral("uat")))));
    }
    // lastHive still points to the earlier run's store. The factory replaces it before handing the
    // new store over for opening, so the fixture no longer keeps the old one on that box.
    auto s = startup(std::make_shared<MemorySecureStorage>());
    ASSERT_TRUE(brakenvale::test::runTask(initializeStorage(engine, s, true)));
    EXPECT_EQ(environment->current(), ApiEnvironment::uat);
}

TEST_F(StorageStartupTest, RegistryFailureEndsTheStartAndIsShown) {
    engine.registry().registerInstance<ApiEnvironmentState>(std::make_shared<ApiEnvironmentState>());
    GlobalDependencyInputs inputs;
    inputs.envFilePath = dir.filePath(QStringLiteral("missing.env"));
    inputs.storage = startup(std::make_shared<MemorySecureStorage>());
    // Uses the real registrations, so the second run meets types that are already there.
    inputs.registerServices = [](Engine& target) { return InjectionContainer::init(target, nullptr); };
    // A second registry set-up fails at its first registration.
    ASSERT_TRUE(brakenvale::test::runTask(configureGlobalDependencies(engine, inputs, {.configureDesktopWindow = false})));
    QString error;
    try {
        brakenvale::test::runTask(InjectionContainer::init(engine, nullptr));
    } catch (const RegistryError& e) {
        error = QString::fromUtf8(e.what());
    }
    // An empty text would mean that no RegistryError was thrown, and the checks on the view below
    // would prove nothing.
    ASSERT_FALSE(error.isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("ApiClient"))) << error.toStdString();

    BootstrapView view;
    EXPECT_EQ(view.phase(), BootstrapView::Phase::loading);
    view.showFailure(error);
    EXPECT_EQ(view.phase(), BootstrapView::Phase::failed);
    EXPECT_EQ(view.failureText(), QStringLiteral("App failed to start.\n\n") + error);
    // QPointer turns null when its widget is destroyed, which is how the test sees that showReady
    // deleted the page at once.
    QPointer<QWidget> late = new QWidget;
    view.showReady(late);
    EXPECT_EQ(view.phase(), BootstrapView::Phase::failed);
    EXPECT_TRUE(late.isNull()) << "a page given after the failure goes with nobody to show it";
}

// The step after the first page's frame: on the window's next frame, and at the limit when the
// window draws none.
TEST(AfterNextFrame, RunsOnceTheWindowHasDrawnOrAtTheLimitWhenItDrawsNone) {
    QWidget shown;
    shown.resize(200, 100);
    shown.show();
    // The window's first exposure has to be over, so that the frame waited for below is the one
    // update() asks for.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    int shownRuns = 0;
    // The 60s limit is far beyond the 5s waited below, so a run within that time can only come
    // from the frame.
    runAfterNextFrame(&shown, 60s, [&shownRuns] { ++shownRuns; });
    EXPECT_EQ(shownRuns, 0) << "not before the frame";
    shown.update();
    EXPECT_TRUE(brakenvale::test::waitUntil([&] { return shownRuns == 1; }, 5s))
        << "on the frame, long before the limit";

    QWidget hidden;
    // Creates the native window without showing it: it exists but draws no frame, which leaves the
    // 30ms limit as the only trigger.
    hidden.winId();
    int hiddenRuns = 0;
    runAfterNextFrame(&hidden, 30ms, [&hiddenRuns] { ++hiddenRuns; });
    EXPECT_TRUE(brakenvale::test::waitUntil([&] { return hiddenRuns == 1; }, 5s));
    // One more frame, after both callbacks have run, must not run either of them again.
    shown.update();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(shownRuns, 1) << "once";
    EXPECT_EQ(hiddenRuns, 1);
}

// The start's first frames fill on one pooled thread; the pool then has its own size again, also
// when a start began while the hold was on (the main engine started anew).
TEST(SharedPoolHold, TheStartHoldsThePoolToOneThreadAndGivesBackItsOwnSize) {
    QThreadPool* pool = QThreadPool::globalInstance();
    // Read before the first hold, since it is the value both ends are measured against. The pool
    // belongs to the whole process, so a size left at 1 would slow down later tests too.
    const int own = pool->maxThreadCount();
    SharedPoolHold::begin();
    EXPECT_EQ(pool->maxThreadCount(), 1);
    // Holds are not counted, and a second begin must not take the held size for the pool's own.
    // With a pool of 8: begin gives 1, the second begin still remembers 8, and the first end gives
    // back 8.
    SharedPoolHold::begin();
    SharedPoolHold::end();
    EXPECT_EQ(pool->maxThreadCount(), own);
    SharedPoolHold::end();
    EXPECT_EQ(pool->maxThreadCount(), own) << "a second end changes nothing";
}

TEST(BootstrapLogo, SideRule) {
    // The side is 22% of the shorter edge, kept between 140 and 220: 900x800 gives 176, 800x500
    // would give 110 and is raised to 140, 1200x1500 would give 264 and is cut to 220. A zero or
    // infinite edge gives the fixed 180.
    EXPECT_EQ(bootstrapLogoSide({0, 100}), 180);
    EXPECT_EQ(bootstrapLogoSide({std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()}), 180);
    EXPECT_EQ(bootstrapLogoSide({800, 500}), 140);
    EXPECT_EQ(bootstrapLogoSide({1200, 1500}), 220);
    EXPECT_DOUBLE_EQ(bootstrapLogoSide({900, 800}), 176);
}
