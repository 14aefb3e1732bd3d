// What one session leaves for the next: the sign-in page while the stores answer, a settlement run,
// and every feature module's state.
#include "tests/app/desktop_session_test_support.h"

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

// The main window's start as the entry point runs it, with its database and credential store
// held until the sign-in page is on the screen.
class HeldStorageStartTest : public SandboxFixture {
protected:
    void SetUp() override {
        SandboxFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        auto path = std::make_shared<HivePath>(dir.path());
        storage.secureStorage = secure;
        storage.hiveStorage = [path, secure = secure] { return std::make_shared<HiveStorage>(path, secure); };
        storage.database = [path, secure = secure](bool memoryOnly) {
            return std::make_shared<DatabaseHelper>(path, secure, memoryOnly);
        };
        storage.deferDatabase = true;
        storage.deferCredentials = true;
        auto environment = std::make_shared<ApiEnvironmentState>();
        environment->setEnvFile(EnvFile::parse(programEnvText()));
        engine.registry().registerInstance<ApiEnvironmentState>(environment);
    }

    void TearDown() override {
        if (engine.registry().isRegistered<RequestLayer>())
            test::finishRequestsInFlight(engine.registry().get<RequestLayer>()->network());
        delete root;
        SandboxFixture::TearDown();
    }

    // The stores as the start leaves them, then the window's session on the sign-in page.
    void start() {
        ASSERT_TRUE(runTask(initializeStorage(engine, storage, true)));
        ASSERT_TRUE(runTask(InjectionContainer::init(engine, &window)));
        root = mountWindowSession(engine, window);
        bloc = sessionHolderOf(*root);
        ASSERT_NE(bloc, nullptr);
    }

    QTemporaryDir dir;
    std::shared_ptr<CountingSecureStorage> secure = std::make_shared<CountingSecureStorage>();
    StorageStartup storage;
    Engine engine;
    QWidget window;
    RootView* root = nullptr;
    AuthBloc* bloc = nullptr;
};

// The sign-in page is up, and takes typing, before the database opens or the credential store
// is asked anything; when they answer, the launch's clearing ends (the last run's tokens gone
// from the credential store, the session holder signed out) and what was typed stays.
TEST_F(HeldStorageStartTest, TheSignInPageComesFirstAndKeepsWhatWasTypedWhenTheStoresAnswer) {
    ASSERT_TRUE(runTask(
        secure->write(QStringLiteral("brakenvale_app_storage/brakenvale_auth_token"), QStringLiteral("last run"))));
    secure->calls = 0;
    start();
    QLineEdit* user = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (user = window.findChild<QLineEdit*>(QStringLiteral("username_input"))); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    auto database = engine.registry().get<DatabaseHelper>();
    EXPECT_TRUE(database->isOpeningHeld());
    EXPECT_FALSE(database->isOpen());
    EXPECT_EQ(secure->calls, 0);
    EXPECT_NE(bloc->state().status, AuthStatus::unauthenticated) << "the launch's clearing waits for the database";

    user->setFocus();
    QTest::keyClicks(user, QStringLiteral("DEMO1"));
    const QString typed = user->text();
    ASSERT_FALSE(typed.isEmpty());

    runTask(readHeldCredentials(engine, storage));
    runTask(openHeldDatabase(engine, storage));
    EXPECT_TRUE(waitUntil([&] { return bloc->state().status == AuthStatus::unauthenticated; }, 10s));
    EXPECT_TRUE(database->isOpen());
    EXPECT_GT(secure->calls, 0);
    EXPECT_FALSE(secure->entries().contains(QStringLiteral("brakenvale_app_storage/brakenvale_auth_token")));
    EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("username_input")), user) << "the same page";
    EXPECT_EQ(user->text(), typed);
}

// ---- session scope ----------------------------------------------------------------------------

// A settlement run left open by one user is not the next user's: the tracker is the session's,
// so the next session (after a sign-out, and after a switch of environment) starts with none.
TEST_F(DesktopSessionTest, TheSettlementRunOfOneSessionIsNotResumedForTheNext) {
    ServiceRegistry& sl = engine.registry();
    ASSERT_TRUE(signIn("superadmin"));
    sl.get<SettlementRunTracker>()->record(SettlementRunTracker::Run{.runId = 41, .settlementPeriodId = 7});
    ASSERT_TRUE(sl.get<SettlementRunTracker>()->lastRun().has_value());
    ASSERT_TRUE(signOut());
    ASSERT_TRUE(signIn("admin"));
    EXPECT_FALSE(sl.get<SettlementRunTracker>()->lastRun().has_value()) << "the first user's run";

    sl.get<SettlementRunTracker>()->record(SettlementRunTracker::Run{.runId = 42, .settlementPeriodId = 7});
    ASSERT_TRUE(signOut());
    std::shared_ptr<ApiEnvironmentState> environment = sl.get<ApiEnvironmentState>();
    std::weak_ptr<SettlementRunTracker> signedOut = sl.get<SettlementRunTracker>();
    signedOut.lock()->record(SettlementRunTracker::Run{.runId = 43, .settlementPeriodId = 8});
    const ApiEnvironment before = environment->current();
    environment->setCurrent(before == ApiEnvironment::prod ? ApiEnvironment::uat : ApiEnvironment::prod);
    EXPECT_TRUE(waitUntil([&] { return signedOut.expired(); })) << "what was built against the previous server goes";
    environment->setCurrent(before);
    ASSERT_TRUE(signIn("superadmin"));
    EXPECT_FALSE(sl.get<SettlementRunTracker>()->lastRun().has_value());
    ASSERT_TRUE(signOut());
    // Once the session's calls are back.
    waitUntil([&] { return sl.liveSessionObjects() == 0; });
    EXPECT_EQ(sl.liveSessionObjectNames().join(", ").toStdString(), "") << "nothing of a session after its sign-out";
}

// Every feature module, walked: as one user its pages start their reads and the sandbox answers
// late; the session ends as a sign-out ends it (the pages step, the session caches, the scope)
// and the next user's session opens the same pages. Round after round, with the delays varied:
// the next user's pages send every read of their own on their own token (none joins a read of
// the previous user in flight), no reply of the previous user shows, and once its replies are
// back nothing of the previous session is alive.
class SessionScopeWalkTest : public DesktopSessionTest, public ::testing::WithParamInterface<int> {
protected:
    // Ten rounds cover every share of late replies (the clock moves 0 to 9 ticks before the
    // end); a long run asks for more (BV_SESSION_WALK_ROUNDS=200).
    static constexpr std::chrono::seconds kAnswerLimit{60};

    static int rounds() {
        bool ok = false;
        const int asked = qEnvironmentVariableIntValue("BV_SESSION_WALK_ROUNDS", &ok);
        return ok && asked > 0 ? asked : 10;
    }

    // The module's own routes, from a module made for the walk only.
    QStringList moduleRoutes(int index) {
        const ModuleMount mount{
            .engine = engine,
            .services = engine.registry(),
            .root = root,
            .navigator = navigator,
            .openPages = pages,
            .session = *engine.registry().get<SessionHub>(),
            .connectivity = nullptr,
        };
        std::unique_ptr<FeatureModule> module = featureModules().at(index)(mount);
        PageRegistry own;
        module->registerPages(own);
        QStringList routes = own.routeNames();
        routes.removeAll(QStringLiteral("/"));
        routes.removeAll(QStringLiteral("/chart-window"));
        return routes;
    }

    QString bearerOf(const char* user) {
        return QStringLiteral("Bearer ") +
               sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName(QString::fromLatin1(user)));
    }

    // The reads the sandbox has received since `from`, by path, of one token.
    QSet<QString> readsSince(qsizetype from, const QString& bearer) {
        QSet<QString> paths;
        const QList<sandbox::SandboxRequest>& all = server().captured();
        for (qsizetype i = from; i < all.size(); ++i)
            if (all.at(i).method == u"GET" && all.at(i).header(QStringLiteral("authorization")) == bearer)
                paths.insert(all.at(i).path);
        return paths;
    }

    // How many reads of one token, not the window's, the sandbox has received since `from`.
    int readCountSince(qsizetype from, const QString& bearer, const std::function<bool(const QString&)>& skip) {
        int count = 0;
        const QList<sandbox::SandboxRequest>& all = server().captured();
        for (qsizetype i = from; i < all.size(); ++i)
            if (all.at(i).method == u"GET" && all.at(i).header(QStringLiteral("authorization")) == bearer &&
                !skip(all.at(i).path))
                ++count;
        return count;
    }

    // Ends the session as the sign-out does once its pages are closed: the session caches'
    // steps, then the scope.
    void endSession(const std::function<void()>& beforeNext) {
        std::shared_ptr<SessionHub> hub = engine.registry().get<SessionHub>();
        const std::optional<SignedInSession> session = hub->current();
        hub->publish(std::nullopt);
        runTask(hub->runSigningOut(SignOutStep::notices, SignOutStep::streams));
        navigator->pushNamedAndRemoveAll(QStringLiteral("/"));
        settle();
        runTask(hub->runSigningOut(kFirstSessionCache));
        engine.registry().endSessionScope();
        beforeNext();
        hub->publish(session);
    }

    void openAll(const QStringList& routes) {
        for (const QString& route : routes) {
            navigator->pushNamed(route);
            QCoreApplication::processEvents();
        }
        settle();
    }
};

TEST_P(SessionScopeWalkTest, NothingOfOneSessionReachesTheNext) {
    const QStringList routes = moduleRoutes(GetParam());
    ASSERT_TRUE(signIn("superadmin"));
    ServiceRegistry& sl = engine.registry();
    std::shared_ptr<SessionValueStore> values = sl.get<SessionValueStore>();
    const QString tokens[2] = {bearerOf("superadmin"), bearerOf("admin")};
    const auto useToken = [&](const QString& bearer) {
        runTask(values->write({{QString(SessionKeys::authToken), bearer.mid(7)}}));
    };
    // Every reply has landed, and what the ended sessions held while theirs were out is gone.
    QNetworkAccessManager& network = test::accessManager(sl.get<RequestLayer>()->network());
    // What the signed-in window reads of itself (the market watch, its watchlists, the rail) is
    // not a module's read, nor the walk's to wait for.
    auto windowReads = std::make_shared<QSet<QString>>();
    const auto isWindowRead = [windowReads](const QString& path) {
        return windowReads->contains(path) || path.startsWith(QLatin1String("/api/v1/users/me/watchlists"));
    };
    const auto allAnswered = [&] {
        QCoreApplication::processEvents();
        for (const QNetworkReply* reply : network.findChildren<QNetworkReply*>())
            if (!reply->isFinished() && !isWindowRead(reply->url().path()))
                return false;
        return sl.heldEndedScopes() == 0;
    };
    // The late replies come on the test's clock: moved on while waiting for the rest. (The bound
    // is wide: a read of the window's own that timed out on a busy machine holds its session
    // until its retry is back.)
    const auto answerAll = [&] {
        return waitUntil(
            [&] {
                server().advanceReplyClock(100);
                return allAnswered();
            },
            kAnswerLimit);
    };
    const auto outstanding = [&] {
        QStringList open;
        for (const QNetworkReply* reply : network.findChildren<QNetworkReply*>())
            if (!reply->isFinished() && !isWindowRead(reply->url().path()))
                open << reply->url().path();
        return QStringLiteral("replies out: %1; ended scopes held: %2; held by the sandbox: %3; last: %4")
            .arg(open.join(", "))
            .arg(sl.heldEndedScopes())
            .arg(server().heldReplies())
            .arg(server().captured().isEmpty() ? QString() : server().captured().last().path)
            .toStdString();
    };
    waitUntil(allAnswered, 3s);
    settle();
    for (const sandbox::SandboxRequest& request : server().captured())
        windowReads->insert(request.path);
    // The late replies wait on the test's clock for as long as the walk runs.
    server().setManualReplyClock(true);
    const std::shared_ptr<void> backOnTime(nullptr, [this](void*) {
        server().setReplyDelay({});
        server().setManualReplyClock(false);
    });
    {
        SCOPED_TRACE(routes.join(", ").toStdString());
        const int roundCount = rounds();
        for (int round = 0; round < roundCount && !routes.isEmpty(); ++round) {
            SCOPED_TRACE(round);
            // The late answers: a few ticks, different for every round and read; the session
            // ends after a different share of them has landed in every round.
            // (The window's own reads, the market watch's, answer at once.)
            server().setReplyDelay([spread = round, isWindowRead](const sandbox::SandboxRequest& request) mutable {
                return isWindowRead(request.path) ? 0 : 1 + (spread++ * 7) % 9;
            });
            const QString& first = tokens[round % 2];
            const QString& next = tokens[(round + 1) % 2];
            useToken(first);
            const qsizetype firstFrom = server().captured().size();
            openAll(routes);
            server().advanceReplyClock(round % 10);
            settle();
            const QSet<QString> firstReads = readsSince(firstFrom, first);
            qsizetype nextFrom = 0;
            int outAtEnd = 0;
            endSession([&] {
                // The previous session's calls still out (some not yet at the sandbox: the
                // client sends a few at a time) are the only ones that may come on its token.
                for (const QNetworkReply* reply : network.findChildren<QNetworkReply*>())
                    if (!reply->isFinished() && reply->request().rawHeader("Authorization") == first.toUtf8())
                        ++outAtEnd;
                useToken(next);
                nextFrom = server().captured().size();
            });
            openAll(routes);
            // The next session's pages read what the previous one's did (one read after
            // another where a page chains them), each of its own.
            QSet<QString> missing;
            const auto nextReadAll = [&] {
                missing = firstReads - readsSince(nextFrom, next);
                missing.removeIf([&](const QString& path) { return isWindowRead(path); });
                return missing.isEmpty();
            };
            ASSERT_TRUE(waitUntil(
                [&] {
                    server().advanceReplyClock(100);
                    return allAnswered() && nextReadAll();
                },
                kAnswerLimit))
                << outstanding();
            settle();
            ASSERT_TRUE(missing.isEmpty()) << "reads the next session did not send of its own: "
                                           << QStringList(missing.begin(), missing.end()).join(", ").toStdString();
            ASSERT_LE(readCountSince(nextFrom, first, isWindowRead), outAtEnd)
                << "a read on the previous token begun after its session ended";
            // The closed pages go (their deletion waits for the event loop they were closed in),
            // and the ended scope lets go of its objects from the event loop once its last call
            // is back and its callers have resumed: a look or two of the loop, not a wait.
            waitUntil(
                [&] {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    return sl.endedSessionObjectNames().isEmpty();
                },
                std::chrono::seconds(2));
            ASSERT_EQ(sl.endedSessionObjectNames().join(", ").toStdString(), "") << "left of the previous session";
            for (ModernToastCard* toast : window.findChildren<ModernToastCard*>())
                ASSERT_FALSE(QString(toast->options().title + toast->options().message).contains("cancelled"))
                    << "a dropped reply of the previous session shown";
            endSession([] {});
            server().setReplyDelay({});
            ASSERT_TRUE(answerAll()) << outstanding();
        }
    }
    EXPECT_EQ(sl.scopeViolations().join("; ").toStdString(), "") << "an application service holding a session one";
    useToken(tokens[0]);
    ASSERT_TRUE(signOut());
    waitUntil([&] { return sl.liveSessionObjects() == 0; }, std::chrono::seconds(30));
    EXPECT_EQ(sl.liveSessionObjectNames().join(", ").toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(EveryFeatureModule, SessionScopeWalkTest, ::testing::Range(0, int(featureModules().size())));

} // namespace
} // namespace brakenvale::test
