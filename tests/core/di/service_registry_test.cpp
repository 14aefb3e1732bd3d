/*
 * Checks how the service registry builds, shares and lets go of objects, using small local types
 * whose identity and lifetime can be observed. The first tests cover the kinds of registration,
 * misuse, removal and reset. The session tests share registerSession, and follow objects through
 * weak pointers while scopes end and calls are still out. Objects of an ended scope are released
 * from the event loop, so these tests run processEvents before they expect something to be gone.
 * The last tests cover a long-lived object built from a session service, and two engines side by
 * side.
 */
#include "core/di/engine.h"
#include "core/di/service_registry.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// Counts its constructions in a static, which is shared by all tests in the process. A test that
// reads the count must set it to zero first.
struct Counter {
    static inline int built = 0;
    Counter() { ++built; }
};

struct Repository {
    virtual ~Repository() = default;
    virtual QString name() const = 0;
};
struct RepositoryImpl : Repository {
    QString name() const override { return QStringLiteral("impl"); }
};

// Keeps the text it was made with and a share in its repository. The repository may be null, as it
// is for the session's pages below.
struct Screen {
    explicit Screen(QString kind, std::shared_ptr<Repository> repo) : kind(std::move(kind)), repo(std::move(repo)) {}
    QString kind;
    std::shared_ptr<Repository> repo;
};

// Empty on purpose: its builder asks the registry for this same type, which is all the test of
// circular building needs.
struct SelfDependent {};

TEST(ServiceRegistry, KindsHandOutTheRightObjects) {
    ServiceRegistry registry;
    Counter::built = 0;
    registry.registerLazySingleton<Counter>([] { return std::make_shared<Counter>(); });
    EXPECT_EQ(Counter::built, 0) << "registering builds nothing";

    // The first get builds the object and the second returns the same one, so the count stops at
    // 1.
    auto a = registry.get<Counter>();
    auto b = registry.get<Counter>();
    EXPECT_EQ(a, b);
    EXPECT_EQ(Counter::built, 1);

    // Registered under the interface but built as the implementation; callers ask for Repository
    // and never name RepositoryImpl.
    registry.registerLazySingleton<Repository>([] { return std::make_shared<RepositoryImpl>(); });
    // The repository is looked up when a screen is requested, not when the factory is registered.
    // The registry is captured by reference and so must outlive its own factories.
    registry.registerFactoryParam<Screen>([&registry](const QString& kind) {
        return std::make_shared<Screen>(kind, registry.get<Repository>());
    });
    auto ip = registry.get<Screen>(QStringLiteral("SAME_IP"));
    auto device = registry.get<Screen>(QStringLiteral("SAME_DEVICE"));
    EXPECT_NE(ip, device);
    EXPECT_EQ(ip->kind, "SAME_IP");
    EXPECT_EQ(device->kind, "SAME_DEVICE");
    EXPECT_EQ(ip->repo, device->repo) << "the repository behind both is one lazy instance";
    EXPECT_EQ(ip->repo->name(), "impl");

    auto given = std::make_shared<int>(7);
    registry.registerInstance<int>(given);
    EXPECT_EQ(registry.get<int>(), given);

    // Both results are alive while they are compared, so two equal pointers could only mean that
    // one object was handed out twice.
    registry.registerFactory<std::string>([] { return std::make_shared<std::string>("x"); });
    EXPECT_NE(registry.get<std::string>(), registry.get<std::string>());
}

TEST(ServiceRegistry, MisuseFailsWithTheTypeNamed) {
    ServiceRegistry registry;
    try {
        registry.get<Counter>();
        FAIL() << "expected RegistryError";
    } catch (const RegistryError& e) {
        // The message must name the type and also say what went wrong, so both parts are looked
        // for.
        EXPECT_NE(std::string(e.what()).find("Counter"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("not registered"), std::string::npos) << e.what();
    }

    // The type is now registered as a factory, and a second registration of another kind is still
    // refused: a type has one registration, whatever its kind.
    registry.registerFactory<Counter>([] { return std::make_shared<Counter>(); });
    try {
        registry.registerLazySingleton<Counter>([] { return std::make_shared<Counter>(); });
        FAIL() << "expected RegistryError";
    } catch (const RegistryError& e) {
        EXPECT_NE(std::string(e.what()).find("already registered"), std::string::npos) << e.what();
    }

    // The builder asks for the type it is building. The registry has to notice this and throw,
    // since otherwise the two would call each other without end.
    registry.registerLazySingleton<SelfDependent>([&registry] {
        registry.get<SelfDependent>();
        return std::make_shared<SelfDependent>();
    });
    EXPECT_THROW(registry.get<SelfDependent>(), RegistryError);

    registry.registerFactoryParam<Screen>([](const QString& kind) { return std::make_shared<Screen>(kind, nullptr); });
    EXPECT_THROW(registry.get<Screen>(), RegistryError) << "a text factory needs its text";
}

TEST(ServiceRegistry, UnregisterAndResetRemoveRegistrations) {
    ServiceRegistry registry;
    registry.registerLazySingleton<Counter>([] { return std::make_shared<Counter>(); });
    // Held to the end of the test. While it is alive its address cannot be reused, so the later
    // comparison with the new instance is reliable.
    auto first = registry.get<Counter>();
    EXPECT_TRUE(registry.isRegistered<Counter>());
    EXPECT_TRUE(registry.unregister<Counter>());
    EXPECT_FALSE(registry.isRegistered<Counter>());
    // The second removal finds nothing and reports it by returning false; it does not throw.
    EXPECT_FALSE(registry.unregister<Counter>());

    registry.registerLazySingleton<Counter>([] { return std::make_shared<Counter>(); });
    EXPECT_NE(registry.get<Counter>(), first) << "a new registration builds a new instance";

    registry.reset();
    EXPECT_EQ(registry.size(), 0u);
    EXPECT_THROW(registry.get<Counter>(), RegistryError);
}

// A session's own data, and what one is built from.
struct SessionCache {
    QStringList rows;
};
// Holds its cache by shared pointer, so whoever keeps a source alive keeps the cache alive too.
struct SessionSource {
    explicit SessionSource(std::shared_ptr<SessionCache> cache) : cache(std::move(cache)) {}
    std::shared_ptr<SessionCache> cache;
};
struct EngineWide {
    std::shared_ptr<SessionSource> source;
};

// The source's builder takes the cache from the registry, so one request for a source builds two
// session objects. The builders look things up at the time of the request, and so get the cache of
// the scope that is current then.
void registerSession(ServiceRegistry& registry) {
    registry.registerSessionLazySingleton<SessionCache>([] { return std::make_shared<SessionCache>(); });
    registry.registerSessionLazySingleton<SessionSource>(
        [&registry] { return std::make_shared<SessionSource>(registry.get<SessionCache>()); });
    registry.registerSessionFactory<Screen>([] { return std::make_shared<Screen>(QStringLiteral("page"), nullptr); });
}

// A session service is one per session scope: the same object while the scope lasts, a new one
// after it ended, and the ended scope's objects go unless somebody still holds them, which the
// live count says by name.
TEST(ServiceRegistry, SessionServicesAreOnePerScopeAndGoWithIt) {
    ServiceRegistry registry;
    registerSession(registry);
    EXPECT_EQ(registry.scopeOf<SessionSource>(), ServiceScope::session);
    EXPECT_EQ(registry.liveSessionObjects(), 0) << "registering builds nothing";

    // A weak pointer, so that the test does not itself keep the object alive and can see when it
    // goes.
    std::weak_ptr<SessionSource> first = registry.get<SessionSource>();
    EXPECT_EQ(registry.get<SessionSource>(), first.lock());
    registry.get<SessionCache>()->rows << QStringLiteral("user A's row");
    // The source and the cache it was built with make 2; asking for either again adds nothing.
    EXPECT_EQ(registry.liveSessionObjects(), 2);

    const quint64 scope = registry.sessionScopeId();
    registry.endSessionScope();
    EXPECT_NE(registry.sessionScopeId(), scope);
    EXPECT_FALSE(first.expired()) << "let go of from the event loop";
    QCoreApplication::processEvents();
    EXPECT_TRUE(first.expired()) << "nothing held it: it went with its scope";
    EXPECT_EQ(registry.liveSessionObjects(), 0);
    EXPECT_TRUE(registry.get<SessionCache>()->rows.isEmpty()) << "the next session starts empty";

    // A page of the session (a factory's product) and what it holds are counted until it goes.
    std::shared_ptr<Screen> page = registry.get<Screen>();
    // The test holds the page and the source, and the source holds its cache, so three objects
    // outlive the scope's end. The names are compared as one joined text, which makes their order
    // and spelling count.
    std::shared_ptr<SessionSource> kept = registry.get<SessionSource>();
    registry.endSessionScope();
    QCoreApplication::processEvents();
    EXPECT_EQ(registry.liveSessionObjectNames().join(QStringLiteral(", ")).toStdString(),
              "brakenvale::(anonymous namespace)::Screen, brakenvale::(anonymous namespace)::SessionCache, "
              "brakenvale::(anonymous namespace)::SessionSource");
    // The old source is still held, yet the new scope gives a different one. This request also
    // builds objects in the new scope, which is why the scope is ended once more before the count
    // is expected to be 0.
    EXPECT_NE(registry.get<SessionSource>(), kept);
    page.reset();
    kept.reset();
    registry.endSessionScope();
    QCoreApplication::processEvents();
    EXPECT_EQ(registry.liveSessionObjects(), 0);
    EXPECT_TRUE(registry.scopeViolations().isEmpty());
}

// What an ended scope built stays whole while a call begun in it is out, and goes from the event
// loop once it is back; only a signed-in session's call says its reply is to be dropped.
TEST(ServiceRegistry, AnEndedScopeWaitsForItsCallsAndOnlyASignedInOnesRepliesAreDropped) {
    ServiceRegistry registry;
    registerSession(registry);
    std::weak_ptr<SessionSource> before = registry.get<SessionSource>();
    {
        // The ticket stands for a call that is under way and is given back at the end of this
        // block. No session scope was opened before it, so ending the scope does not mark it as
        // ended.
        SessionCallTicket signedOutCall = registry.beginCall();
        registry.endSessionScope();
        EXPECT_FALSE(signedOutCall.ended()) << "no signed-in session: nothing to keep apart";
        EXPECT_FALSE(before.expired());
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(before.expired());

    // From here on there is a signed-in session, and that makes the difference to the first half:
    // a ticket taken now is marked as ended when the scope ends.
    registry.openSessionScope();
    std::weak_ptr<SessionSource> sessionA = registry.get<SessionSource>();
    // Kept in an optional so that the test can give the ticket back at a chosen moment, with
    // reset.
    std::optional<SessionCallTicket> call(registry.beginCall());
    registry.endSessionScope();
    EXPECT_TRUE(call->ended()) << "the reply of A's call is dropped";
    EXPECT_FALSE(sessionA.expired()) << "the caller resumes into what it started from";
    EXPECT_EQ(registry.heldEndedScopes(), 1);
    // A ticket taken after the end belongs to the next scope. It is not marked as ended, and
    // though it lives to the end of the test it does not hold back the release of the earlier
    // scope.
    SessionCallTicket sessionB = registry.beginCall();
    EXPECT_FALSE(sessionB.ended());
    call.reset();
    EXPECT_FALSE(sessionA.expired()) << "let go of from the event loop, not inside the call's return";
    QCoreApplication::processEvents();
    EXPECT_TRUE(sessionA.expired());
    EXPECT_EQ(registry.heldEndedScopes(), 0);
}

// An engine-long object built from a session service would keep one user's data for the next.
TEST(ServiceRegistry, AnApplicationSingletonBuiltFromASessionServiceIsReported) {
    ServiceRegistry registry;
    registerSession(registry);
    registry.registerLazySingleton<EngineWide>(
        [&registry] { return std::make_shared<EngineWide>(EngineWide{registry.get<SessionSource>()}); });
    // This factory also asks for a session service, but the registry does not keep what a factory
    // makes, so no violation is expected. It is requested first, while the list must still be
    // empty.
    registry.registerFactory<Counter>([&registry] {
        registry.get<SessionSource>();
        return std::make_shared<Counter>();
    });
    registry.get<Counter>();
    EXPECT_TRUE(registry.scopeViolations().isEmpty()) << "a factory's product is its requester's";
    registry.get<EngineWide>();
    // Asserted and not merely expected, because the next check takes the first entry and needs one
    // to be there. The entry names the long-lived type first and the session service it took
    // second.
    ASSERT_EQ(registry.scopeViolations().size(), 1);
    EXPECT_EQ(registry.scopeViolations().first().toStdString(),
              "brakenvale::(anonymous namespace)::EngineWide <- brakenvale::(anonymous namespace)::SessionSource");
}

TEST(ServiceRegistry, EnginesHaveRegistriesOfTheirOwn) {
    Engine main;
    Engine chart(QStringLiteral("chart"));
    chart.setChartWindowEngine(true);
    // The same type is registered in both engines without an error, which a single shared registry
    // would refuse as registered already.
    main.registry().registerLazySingleton<Counter>([] { return std::make_shared<Counter>(); });
    chart.registry().registerLazySingleton<Counter>([] { return std::make_shared<Counter>(); });
    EXPECT_NE(main.registry().get<Counter>(), chart.registry().get<Counter>());
    EXPECT_FALSE(main.isChartWindowEngine());
    EXPECT_TRUE(chart.isChartWindowEngine());
}

} // namespace
} // namespace brakenvale
