// The tree cache: the owner's tree from its box, never another owner's, emptied
// by the session's steps, its bad values logged once, and read back by a new engine whole.
#include "core/di/engine.h"
#include "core/security/memory_secure_storage.h"
#include "core/session/session_hub.h"
#include "core/storage/box_file.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "features/hierarchy/user_records.h"
#include "features/users/data/user_hierarchy_offline_cache_impl.h"
#include "features/users/users_module.h"
#include "tests/core/request/request_test_support.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::runTask;

// One engine over a box folder, with the users module wired as the program wires it.
struct UsersEngine {
    explicit UsersEngine(const QString& folder) {
        storage =
            std::make_shared<HiveStorage>(std::make_shared<HivePath>(folder), std::make_shared<MemorySecureStorage>());
        runTask(storage->init(true, false));
        ServiceRegistry& sl = engine.registry();
        sl.registerLazySingleton<HiveStorage>([this] { return storage; });
        module = makeUsersModule(ModuleMount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr});
        module->registerServices(sl);
        module->subscribeSession(hub);
    }
    std::shared_ptr<UserHierarchyOfflineCache> cache() { return engine.registry().get<UserHierarchyOfflineCache>(); }
    void session(const char* key, const char* value) {
        runTask(storage->save(QString::fromLatin1(key), QCborValue(QString::fromLatin1(value))));
    }
    std::optional<UserHierarchyTreeResult> load() { return *runTask(cache()->load()); }
    void save(const UserHierarchyTreeResult& tree) { runTask(cache()->save(tree)); }

    Engine engine;
    SessionHub hub;
    std::shared_ptr<HiveStorage> storage;
    std::unique_ptr<FeatureModule> module;
};

UserHierarchyTreeResult cacheTree() {
    const QJsonObject reply = QJsonDocument::fromJson(R"({"roots":[
        {"role":"ADMIN","user":{"id":2,"username":"admin","created_at":"2024-02-03T04:05:06Z","credit":12.5},
         "children":[
           {"role":"MASTER","pl_share_pct":40,"upper_pl_share_pct":100,"brokerage_share_pct":2.5,
            "user":{"id":3,"username":"m1","first_name":"Meera","last_login_at":"2025-01-01T00:00:00Z",
                    "device_type":"desktop","ip_address":"10.0.0.3","is_locked":true,"tier":"Gold"},
            "children":[{"role":"CLIENT","user":{"id":5,"username":"c1","is_active":false,"server_id":7,
                                                  "created_at":"2023-12-31T23:59:59.500"}}]}]}],
        "admin_count":1,"client_count":1,"root_master_count":1,"sub_master_count":0})")
                                  .object();
    UserHierarchyTreeResult tree;
    tree.roots = parseHierarchyRoots(extractHierarchyRoots(reply));
    tree.counts = extractHierarchyCounts(reply);
    return tree;
}

TEST(UserHierarchyCache, OwnersTreeReadBackInItsSessionAndByANewEngine) {
    QTemporaryDir folder;
    UserHierarchyTreeResult tree = cacheTree();
    tree.roots[0].isExpanded = true;
    {
        UsersEngine first(folder.path());
        first.session("brakenvale_profile_id", " 9 ");
        EXPECT_FALSE(first.load());
        first.save(tree);
        UserHierarchyTreeResult readBack = tree;
        readBack.roots[0].isExpanded = false;
        EXPECT_EQ(first.load(), readBack) << "from the box, as a new engine reads it";
        EXPECT_EQ(first.load(), readBack) << "and again";
        runTask(first.hub.runSigningOut(SignOutStep::userHierarchyCache,
                                        SignOutStep(int(SignOutStep::userHierarchyCache) + 1)));
        EXPECT_FALSE(first.load()) << "a sign-out empties memory and box";
        first.save(tree);
    }
    UsersEngine second(folder.path());
    second.session("brakenvale_profile_id", "9");
    const std::optional<UserHierarchyTreeResult> restored = second.load();
    ASSERT_TRUE(restored);
    UserHierarchyTreeResult collapsed = tree;
    collapsed.roots[0].isExpanded = false;
    // Every field comes back, the creation times included; a node reads back collapsed.
    EXPECT_EQ(*restored, collapsed);
    EXPECT_EQ(restored->roots[0].children[0].children[0].user.createdDate,
              QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 500)));

    // Another owner finds nothing; the profile id goes before the user id.
    second.session("brakenvale_profile_id", "10");
    EXPECT_FALSE(second.load());
    second.session("brakenvale_profile_id", "");
    second.session("brakenvale_user_id", "9");
    EXPECT_TRUE(second.load());
    // A sign-in starts without a tree.
    second.hub.publish(SignedInSession{QStringLiteral("9"), QStringLiteral("admin"), QStringLiteral("ADMIN")});
    EXPECT_TRUE(test::waitUntil([&] { return !second.load(); }));
}

// Callers that need the box while it opens wait for that one open; an open that failed leaves
// the cache working from memory, and the next use tries again.
TEST(UserHierarchyCache, OneOpenServesEveryCallerAndAFailedOneIsTriedAgain) {
    QTemporaryDir folder;
    int opens = 0;
    bool fail = true;
    UserHierarchyOfflineCacheImpl cache(
        [&]() -> QCoro::Task<Result<std::shared_ptr<BoxFile>>> {
            ++opens;
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            if (fail)
                co_return CacheFailure(QStringLiteral("locked"));
            co_return BoxFile::open(folder.path(), QStringLiteral("tree"));
        },
        [](const QString&) { return std::optional<QString>(QStringLiteral("4")); });
    runTask(cache.save(cacheTree()));
    EXPECT_EQ(opens, 1);
    ASSERT_TRUE(*runTask(cache.load())) << "kept in memory without a box";
    fail = false;
    auto first = cache.ensureReady();
    auto second = cache.ensureReady();
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_EQ(opens, 2) << "one open for both callers after the failed one";
    runTask(cache.ensureReady());
    EXPECT_EQ(opens, 2) << "the open box is kept";
}

// A broker's tree is held by the box alone once the box has it, and compressed there: the
// cache lets go of the saved tree, and a load reads it back whole from the box.
TEST(UserHierarchyCache, ASavedTreeIsHeldByTheBoxAloneAndReadBackFromIt) {
    QTemporaryDir folder;
    std::shared_ptr<BoxFile> box;
    UserHierarchyOfflineCacheImpl cache(
        [&]() -> QCoro::Task<Result<std::shared_ptr<BoxFile>>> {
            Result<std::shared_ptr<BoxFile>> opened = BoxFile::open(folder.path(), QStringLiteral("tree"));
            if (opened.isOk())
                box = opened.value();
            co_return opened;
        },
        [](const QString&) { return std::optional<QString>(QStringLiteral("4")); });
    UserHierarchyTreeResult tree = cacheTree();
    for (int i = 0; i < 2000; ++i)
        tree.roots[0].children.append(tree.roots[0].children[0]);
    runTask(cache.save(tree));
    ASSERT_TRUE(box);
    // The tree's nodes are shared with whoever still holds a copy of it.
    EXPECT_TRUE(test::waitUntil([&] { return tree.roots.isDetached(); })) << "the cache still holds the saved tree";

    const std::optional<QCborValue> stored =
        box->value(QCborValue(QLatin1String(UserHierarchyOfflineCacheImpl::kTreeKey)));
    ASSERT_TRUE(stored && stored->isByteArray());
    QJsonArray roots;
    for (const UserHierarchyNode& node : tree.roots)
        roots.append(UserHierarchyOfflineCacheImpl::nodeToCache(node));
    const qsizetype text = QJsonDocument(QJsonObject{{"roots", roots}}).toJson(QJsonDocument::Compact).size();
    EXPECT_LT(stored->toByteArray().size(), text / 10) << "the box holds the tree's whole text";

    const std::optional<UserHierarchyTreeResult> loaded = *runTask(cache.load());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, tree);
    EXPECT_TRUE(tree.roots.isDetached()) << "a load keeps no copy either";
}

TEST(UserHierarchyCache, WithoutAnOwnerNothingIsKept) {
    QTemporaryDir folder;
    UsersEngine engine(folder.path());
    engine.save(cacheTree());
    EXPECT_FALSE(engine.load());
    engine.session("brakenvale_user_id", "4");
    EXPECT_FALSE(engine.load()) << "the earlier save kept nothing";
}

TEST(UserHierarchyCache, StoredValuesReadOrFailQuietly) {
    QTemporaryDir folder;
    const auto putValue = [&](const QCborValue& value) {
        Result<std::shared_ptr<BoxFile>> box = BoxFile::open(folder.path() + QStringLiteral("/brakenvale/hive"),
                                                             QLatin1String(UserHierarchyOfflineCacheImpl::kBoxName));
        ASSERT_TRUE(box.isOk()) << box.failure().message().toStdString();
        ASSERT_TRUE(box.value()->put(QCborValue(QLatin1String(UserHierarchyOfflineCacheImpl::kTreeKey)), value).isOk());
    };
    const auto put = [&](const QByteArray& text) { putValue(QString::fromUtf8(text)); };
    const auto loadFresh = [&]() {
        UsersEngine engine(folder.path());
        engine.session("brakenvale_profile_id", "9");
        return engine.load();
    };
    {
        test::LogCapture log(QStringLiteral("users"));
        put("{not json");
        EXPECT_FALSE(loadFresh());
        EXPECT_EQ(log.count(QStringLiteral("UserHierarchyOfflineCache.load failed: ")), 1);
        put(R"({"owner_id":9,"roots":"none"})");
        EXPECT_FALSE(loadFresh());
        put(R"([1,2])");
        EXPECT_FALSE(loadFresh());
        EXPECT_EQ(log.lines().size(), 1) << "only unreadable JSON is logged";
        // The compressed layout: damaged bytes are logged; whole ones read as the text does.
        putValue(QByteArray("\x00\x00\x10\x00"
                            "damaged",
                            11));
        EXPECT_FALSE(loadFresh());
        EXPECT_EQ(log.count(QStringLiteral("UserHierarchyOfflineCache.load failed: ")), 2);
        putValue(qCompress(QByteArray(R"({"owner_id":"9","roots":[{"user_name":"m9"}]})")));
        const std::optional<UserHierarchyTreeResult> compressed = loadFresh();
        ASSERT_TRUE(compressed);
        ASSERT_EQ(compressed->roots.size(), 1);
        EXPECT_EQ(compressed->roots[0].user.userName, QStringLiteral("m9"));
    }
    // Nodes in the flat layout, counts as reals or missing, items that are not objects skipped.
    put(R"({"owner_id":"9","counts":{"admin_count":2.9,"client_count":"3"},"roots":[7,
        {"user_name":"m9","type":"Master","pl_share_pct":"12.5","isExpanded":true,"created_date":"2024-06-01T00:00:00",
         "children":[{"user":{"id":11,"username":"c11"},"role":"CLIENT"}]}]})");
    const std::optional<UserHierarchyTreeResult> flat = loadFresh();
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->counts, (UserHierarchyApiCounts{2, 3, 0, 0}));
    ASSERT_EQ(flat->roots.size(), 1);
    const UserHierarchyNode& master = flat->roots[0];
    EXPECT_EQ(master.user.userName, QStringLiteral("m9"));
    EXPECT_EQ(master.user.plPercent, 12.5);
    EXPECT_FALSE(master.isExpanded);
    EXPECT_EQ(master.user.createdDate, QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
    ASSERT_EQ(master.children.size(), 1);
    EXPECT_EQ(master.children[0].user.type, QStringLiteral("Client"));
    // A flat node whose name is not text fails the load, logged.
    test::LogCapture log(QStringLiteral("users"));
    put(R"({"owner_id":"9","roots":[{"user_name":5}]})");
    EXPECT_FALSE(loadFresh());
    EXPECT_EQ(log.count(QStringLiteral("UserHierarchyOfflineCache.load failed: ")), 1);
}

TEST(UserHierarchyCache, ASaveDuringALoadWinsOverTheOlderBox) {
    QTemporaryDir folder;
    UserHierarchyTreeResult older = cacheTree();
    UserHierarchyTreeResult newer = cacheTree();
    newer.counts.clientCount = 99;
    {
        UsersEngine engine(folder.path());
        engine.session("brakenvale_profile_id", "9");
        engine.save(older);
    }
    auto path = std::make_shared<HivePath>(folder.path());
    const UserHierarchyOfflineCacheImpl::BoxOpener opener = [path] {
        return openBoxInHiveFolder(path, QLatin1String(UserHierarchyOfflineCacheImpl::kBoxName));
    };
    const UserHierarchyOfflineCacheImpl::SessionRead owner = [](const QString& key) -> std::optional<QString> {
        return key == u"brakenvale_profile_id" ? std::optional<QString>(QStringLiteral("9")) : std::nullopt;
    };
    int during = 0;
    for (int round = 0; round < 200; ++round) {
        // A cache with nothing in memory, as a new engine starts.
        UserHierarchyOfflineCacheImpl cache(opener, owner);
        std::optional<std::optional<UserHierarchyTreeResult>> loaded;
        auto loading = [&]() -> QCoro::Task<> {
            auto reading = cache.load();
            loaded = co_await reading;
        };
        auto started = loading();
        // The worker may have read the box before the load looked for its answer: then the
        // load ended before the save began, and this round has no save during a load.
        const bool pending = !loaded.has_value();
        runTask(cache.save(newer));
        ASSERT_TRUE(test::waitUntil([&] { return loaded.has_value(); }));
        ASSERT_TRUE(*loaded);
        if (pending) {
            ++during;
            EXPECT_EQ((*loaded)->counts.clientCount, 99) << "round " << round;
        }
        EXPECT_EQ((*runTask(cache.load()))->counts.clientCount, 99) << "round " << round;
        runTask(cache.save(older));
    }
    EXPECT_GT(during, 0) << "no round saved while the load was out";
}

// The tree of a large downline is encoded on the cache's worker, then written by the box's
// writer. A sign-out while it is encoded leaves no tree of that user on disk, nor for the next
// user; the first user's save still ends for its caller.
TEST(UserHierarchyCache, ASaveOfAnEndedSessionIsNotWrittenAfterItsClearing) {
    QTemporaryDir folder;
    UserHierarchyTreeResult large = cacheTree();
    for (int i = 0; i < 3000; ++i)
        large.roots[0].children.append(large.roots[0].children[0]);
    {
        UsersEngine engine(folder.path());
        engine.session("brakenvale_profile_id", "9");
        EXPECT_FALSE(engine.load()); // the box is open from here on
        auto saving = engine.cache()->save(large);
        runTask(engine.hub.runSigningOut(SignOutStep::userHierarchyCache,
                                         SignOutStep(int(SignOutStep::userHierarchyCache) + 1)));
        engine.session("brakenvale_profile_id", "10");
        EXPECT_FALSE(engine.load()) << "the next user finds nothing of the first";
        runTask(std::move(saving));
    }
    auto reopened = BoxFile::open(folder.path() + QStringLiteral("/brakenvale/hive"),
                                  QLatin1String(UserHierarchyOfflineCacheImpl::kBoxName));
    ASSERT_TRUE(reopened);
    EXPECT_FALSE(reopened.value()->contains(QCborValue(QLatin1String(UserHierarchyOfflineCacheImpl::kTreeKey))))
        << "the ended session's tree reached the disk";
}

} // namespace
} // namespace brakenvale
