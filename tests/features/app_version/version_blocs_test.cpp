/*
 * Tests the version blocs, the prompt store and the real repository without any widgets. Blocs
 * receive events and are watched until their state settles, while store and repository calls are
 * run to completion with runTask. The fakes are held by shared pointers, so a test can change what
 * they answer between two events. Two inputs decide the prompts: the patch number acknowledged in
 * the store sets the success flag, and the repository's pending patch sets the restart flag unless
 * the success flag is up.
 */
#include "core/session/session_cache_cleaner.h"
#include "features/app_version/data/patch_updater.h"
#include "features/app_version/data/version_repository.h"
#include "features/app_version/domain/patch_prompt_store.h"
#include "features/app_version/presentation/app_update_bloc.h"
#include "features/app_version/presentation/version_bloc.h"
#include "tests/support/run_task.h"

#include <QHash>
#include <QSet>
#include <QTimer>

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace brakenvale::test {
namespace {

// Returns whatever its fields hold at the time of the call. With delayMs at 0 its coroutines
// finish without suspending, so a whole check may be over before add() returns; a positive delay
// holds getVersionInfo open.
struct FakeRepository : VersionRepository {
    AppVersionInfo info{QStringLiteral("1.2.0"), QStringLiteral("4"), std::nullopt};
    std::optional<LatestAppVersion> latest;
    bool patch = false;
    int latestCalls = 0;
    int delayMs = 0;

    QCoro::Task<AppVersionInfo> getVersionInfo() override {
        if (delayMs > 0) {
            // The timer lives in the coroutine frame and so outlasts the suspension; the coroutine
            // resumes when it fires.
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(delayMs);
            co_await timer;
        }
        AppVersionInfo copy = info; // co_return of a member would move out of it
        co_return copy;
    }
    QCoro::Task<std::optional<LatestAppVersion>> getLatestVersion(QString) override {
        ++latestCalls;
        std::optional<LatestAppVersion> copy = latest;
        co_return copy;
    }
    QCoro::Task<bool> isPatchAvailable() override { co_return bool(patch); }
    QCoro::Task<> downloadAvailablePatch() override { co_return; }
};

// Its map is public so that tests can plant a value of the wrong type or list the keys that were
// written.
struct MemoryValues : PromptValueStore {
    QHash<QString, QCborValue> values;
    std::optional<QCborValue> read(const QString& key) override {
        if (!values.contains(key))
            return std::nullopt;
        return values.value(key);
    }
    QCoro::Task<> save(QString key, QCborValue value) override {
        values.insert(key, value);
        co_return;
    }
};

// The identity comes from the full text, so release("1.2.0+4") carries build 4 as well as the
// version parts.
LatestAppVersion release(const char* version, bool mandatory = false) {
    LatestAppVersion latest;
    latest.version = QString::fromUtf8(version);
    latest.mandatory = mandatory;
    latest.identity = AppVersionIdentity::parse(latest.version);
    return latest;
}

TEST(AppUpdateBlocTest, ReportsOnlyANewerValidRelease) {
    struct Case {
        const char* name;
        const char* running;
        std::optional<LatestAppVersion> latest;
        bool available;
    };
    // The "same" row depends on the fake's build number: version 1.2.0 with build 4 equals
    // "1.2.0+4", so nothing is offered. In the last row 9.0.0 would beat a version read as zero,
    // yet no update is reported while the running version is unreadable.
    const Case cases[] = {
        {"newer", "1.2.0", release("1.3.0"), true},   {"newer mandatory", "1.2.0", release("1.2.1", true), true},
        {"same", "1.2.0", release("1.2.0+4"), false}, {"older", "1.2.0", release("1.1.9"), false},
        {"none", "1.2.0", std::nullopt, false},       {"running unreadable", "—", release("9.0.0"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto repository = std::make_shared<FakeRepository>();
        repository->info.version = QString::fromUtf8(c.running);
        // The dash replaces the whole info and not just the version. Keeping build "4" could still
        // give a valid identity, much as "+7" parses to a valid one.
        if (repository->info.version == u"—")
            repository->info = AppVersionInfo::fallback();
        repository->latest = c.latest;
        AppUpdateBloc bloc(repository);
        bloc.add(CheckLatestAppVersion{});
        // Any status but loading ends this wait, so it relies on add() having started the check
        // before it returns. The next line then rules out the other outcomes.
        ASSERT_TRUE(waitUntil([&] { return bloc.state().status != LoadStatus::loading; }));
        EXPECT_EQ(bloc.state().status, LoadStatus::loaded);
        EXPECT_EQ(bloc.state().latest.has_value(), c.available);
    }
}

TEST(AppUpdateBlocTest, DropsACheckWhileOneRunsAndReturnsToIdleWhenHandled) {
    auto repository = std::make_shared<FakeRepository>();
    repository->latest = release("2.0.0");
    // Keeps the first check suspended while the second event arrives. Without the delay the first
    // could finish inside add(), and the second would be a new check and not a dropped one.
    repository->delayMs = 20;
    AppUpdateBloc bloc(repository);
    bloc.add(CheckLatestAppVersion{});
    bloc.add(CheckLatestAppVersion{});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().latest.has_value(); }));
    EXPECT_EQ(repository->latestCalls, 1);
    // Handling is immediate: the state is compared with no wait in between, and must equal a fresh
    // one.
    bloc.add(AppUpdatePromptHandled{});
    EXPECT_EQ(bloc.state(), AppUpdateState{});
}

TEST(VersionBlocTest, LoadsTheLineAndTheRestartFlagAndStartsALoadForAnEarlyPatchCheck) {
    auto repository = std::make_shared<FakeRepository>();
    repository->info.currentPatchNumber = 3;
    repository->patch = true;
    auto store = std::make_shared<PatchPromptStore>(std::make_shared<MemoryValues>());
    VersionBloc bloc(store, repository);
    // No load was requested before this. A patch check on a bloc that has loaded nothing has to
    // run the full load, or the version line below would have nothing to show.
    bloc.add(CheckPatchAvailability{});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().status == LoadStatus::loaded; }));
    const VersionState loaded = bloc.state();
    EXPECT_TRUE(loaded.showPatchRestartSheet);
    EXPECT_FALSE(loaded.showPatchSuccessSheet); // a first run is never due
    // Version, build and patch number are joined with dots: "1.2.0", "4" and 3. Without a patch
    // number the last piece is left out, so the fallback below shows two dashes.
    EXPECT_EQ(versionLineText(bloc.state()), QStringLiteral("Version: 1.2.0.4.3"));
    bloc.add(PatchRestartPromptHandled{});
    EXPECT_EQ(bloc.state().status, LoadStatus::loaded);
    EXPECT_FALSE(bloc.state().showPatchRestartSheet);

    EXPECT_EQ(versionLineText(VersionState{.status = LoadStatus::loaded, .info = AppVersionInfo::fallback()}),
              QStringLiteral("Version: —.—"));
    // A failed state gives an empty line and does not show its error message there.
    EXPECT_TRUE(
        versionLineText(VersionState{.status = LoadStatus::failure, .errorMessage = QStringLiteral("x")}).isEmpty());
}

TEST(VersionBlocTest, APatchCheckNeverRaisesTheRestartFlagWhileTheSuccessFlagIsUp) {
    auto values = std::make_shared<MemoryValues>();
    auto store = std::make_shared<PatchPromptStore>(values);
    auto repository = std::make_shared<FakeRepository>();
    repository->info.currentPatchNumber = 2;
    // Version and build match the running release, so the patch number alone makes the success
    // prompt due: 1 is acknowledged and 2 is running.
    ASSERT_TRUE(runTask(store->acknowledge(AppVersionInfo{repository->info.version, repository->info.buildNumber, 1})));
    repository->patch = true;
    VersionBloc bloc(store, repository);
    bloc.add(LoadVersionInfo{});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().status == LoadStatus::loaded; }));
    EXPECT_TRUE(bloc.state().showPatchSuccessSheet);
    EXPECT_FALSE(bloc.state().showPatchRestartSheet);
    bloc.add(CheckPatchAvailability{});
    // The pending patch is still recorded in patchAvailable. Only the restart flag is held back,
    // so the two sheets are not asked for together.
    ASSERT_TRUE(waitUntil([&] { return bloc.state().patchAvailable; }));
    EXPECT_EQ(bloc.state().status, LoadStatus::loaded);
    EXPECT_FALSE(bloc.state().showPatchRestartSheet);
}

TEST(PatchPromptStoreTest, TheSuccessPromptIsDueOncePerNewlyRunningPatch) {
    auto values = std::make_shared<MemoryValues>();
    PatchPromptStore store(values);
    const auto info = [](const char* version, std::optional<int> patch) {
        return AppVersionInfo{QString::fromUtf8(version), QStringLiteral("1"), patch};
    };
    struct Step {
        const char* name;
        AppVersionInfo info;
        bool markAwaitingFirst;
        bool due;
    };
    // The rows share one store and build on each other, so their order matters. A first run
    // records its patch silently. Release 1.1.0 starts the count afresh: its patch 1 is due
    // although patch 4 was acknowledged for 1.0.0. The last row sets no mark of its own and
    // follows the one made in the row before.
    const Step steps[] = {
        {"first run with patch 3", info("1.0.0", 3), false, false},
        {"same patch again", info("1.0.0", 3), false, false},
        {"newer patch", info("1.0.0", 4), false, true},
        {"not again at the next start", info("1.0.0", 4), false, false},
        {"new release without patch", info("1.1.0", std::nullopt), false, false},
        {"its first patch", info("1.1.0", 1), false, true},
        {"restart awaited, same patch", info("1.1.0", 1), true, false},
        {"restart awaited, new release with patch 2", info("1.2.0", 2), false, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.markAwaitingFirst) {
            ASSERT_TRUE(runTask(store.markAwaitingRestart(step.info)));
        }
        const auto due = runTask(store.consumeSuccessIfNeeded(step.info));
        // The outer optional says that the task completed; the answer itself is compared on the
        // next line.
        ASSERT_TRUE(due);
        EXPECT_EQ(*due, step.due);
    }
    // An acknowledged patch of the wrong kind reads as missing, so the running patch counts as newer.
    values->values.insert(QString::fromLatin1(PatchPromptStore::kAcknowledgedPatchKey),
                          QCborValue(QStringLiteral("x")));
    // The last step consumed this very release and patch, so with the stored number intact the
    // answer would be false. The text value planted above is what makes it true.
    EXPECT_TRUE(*runTask(store.consumeSuccessIfNeeded(info("1.2.0", 2))));
}

TEST(PatchPromptStoreTest, EveryKeyItWritesSurvivesTheSessionClearing) {
    auto values = std::make_shared<MemoryValues>();
    PatchPromptStore store(values);
    const AppVersionInfo info{QStringLiteral("1.0.0"), QStringLiteral("1"), 2};
    // Both calls are needed to get the three keys written: the first records the acknowledged
    // release and patch, the second the awaited restart.
    ASSERT_TRUE(runTask(store.consumeSuccessIfNeeded(info)));
    ASSERT_TRUE(runTask(store.markAwaitingRestart(info)));
    const QSet<QString> written(values->values.keyBegin(), values->values.keyEnd());
    const QSet<QString> own{QString::fromLatin1(PatchPromptStore::kAcknowledgedReleaseKey),
                            QString::fromLatin1(PatchPromptStore::kAcknowledgedPatchKey),
                            QString::fromLatin1(PatchPromptStore::kAwaitingRestartKey)};
    // Comparing whole sets makes a newly written key fail here until it is listed, and the loop
    // below then demands that session clearing keeps it. A lost acknowledgement would look like a
    // first run and silence a prompt that is due.
    EXPECT_EQ(written, own);
    for (const QString& key : own)
        EXPECT_TRUE(SessionCacheCleaner::keepSet().contains(key)) << key.toStdString();
}

// A repository or store that fails by throwing (none of the shipped ones does).
struct ThrowingRepository : FakeRepository {
    // The flags are read at each call, so a test can load successfully and then switch a failure
    // on. Because the methods are coroutines, the exception is kept in the task and reaches the
    // caller when it awaits the result.
    bool throwOnInfo = false;
    bool throwOnPatch = false;
    QCoro::Task<AppVersionInfo> getVersionInfo() override {
        if (throwOnInfo)
            throw std::runtime_error("package information");
        AppVersionInfo copy = info;
        co_return copy;
    }
    QCoro::Task<bool> isPatchAvailable() override {
        if (throwOnPatch)
            throw std::runtime_error("updater");
        co_return bool(patch);
    }
};

TEST(VersionBlocTest, AFailedLoadOrPatchCheckEndsInAnError) {
    struct Case {
        const char* name;
        bool loadFirst; // the failure comes at a patch check after a good load
        bool throwOnInfo;
        const char* message;
    };
    // The message follows the event being handled and not the call that threw: a failing
    // isPatchAvailable reports the version message during a load and the update message during a
    // later check.
    const Case cases[] = {
        {"version information", false, true, "Unable to load version information."},
        {"patch state at load", false, false, "Unable to load version information."},
        {"patch check", true, false, "Unable to check for updates."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto repository = std::make_shared<ThrowingRepository>();
        VersionBloc bloc(std::make_shared<PatchPromptStore>(std::make_shared<MemoryValues>()), repository);
        if (c.loadFirst) {
            bloc.add(LoadVersionInfo{});
            ASSERT_TRUE(waitUntil([&] { return bloc.state().status == LoadStatus::loaded; }));
        }
        // Set after the optional good load, so that load cannot fail. Exactly one of the two calls
        // throws in each case.
        repository->throwOnInfo = c.throwOnInfo;
        repository->throwOnPatch = !c.throwOnInfo;
        // Both branches of the conditional need a common type, so each event is wrapped in
        // VersionBloc::Event first.
        bloc.add(c.loadFirst ? VersionBloc::Event(CheckPatchAvailability{}) : VersionBloc::Event(LoadVersionInfo{}));
        ASSERT_TRUE(waitUntil([&] { return bloc.state().status == LoadStatus::failure; }));
        EXPECT_EQ(bloc.state().errorMessage, QString::fromLatin1(c.message));
        EXPECT_TRUE(versionLineText(bloc.state()).isEmpty());
    }
    // A load with neither store nor repository must end in the failure state too, and not crash or
    // stay loading.
    VersionBloc withoutRepository(nullptr, nullptr);
    withoutRepository.add(LoadVersionInfo{});
    ASSERT_TRUE(waitUntil([&] { return withoutRepository.state().status == LoadStatus::failure; }));
}

TEST(VersionRepositoryTest, AnEngineWithoutPatchSupportReportsNoPatch) {
    // The remote source may be null here because the test never asks for the latest version.
    VersionRepositoryImpl repository(createPatchUpdater(), nullptr);
    const auto info = runTask(repository.getVersionInfo());
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->currentPatchNumber);
    // The real package information is read in this case, so the test program must itself carry a
    // version or build that parses as valid.
    EXPECT_TRUE(AppVersionIdentity::fromVersionAndBuild(info->version, info->buildNumber).isValid());
    EXPECT_FALSE(*runTask(repository.isPatchAvailable()));
    // The third argument takes the place of the package information reader. When it returns
    // nothing, the repository answers with the fallback and raises no error.
    VersionRepositoryImpl unreadable(createPatchUpdater(), nullptr, [] { return std::optional<PackageInfo>(); });
    EXPECT_EQ(*runTask(unreadable.getVersionInfo()), AppVersionInfo::fallback());
}

} // namespace
} // namespace brakenvale::test
