#include "core/di/engine.h"
#include "core/di/service_registry.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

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

struct Screen {
    explicit Screen(QString kind, std::shared_ptr<Repository> repo) : kind(std::move(kind)), repo(std::move(repo)) {}
    QString kind;
    std::shared_ptr<Repository> repo;
};

struct SelfDependent {};

TEST(ServiceRegistry, KindsHandOutTheRightObjects) {
    ServiceRegistry registry;
    Counter::built = 0;
    registry.registerLazySingleton<Counter>([] { return std::make_shared<Counter>(); });
    EXPECT_EQ(Counter::built, 0) << "registering builds nothing";

    auto a = registry.get<Counter>();
    auto b = registry.get<Counter>();
    EXPECT_EQ(a, b);
    EXPECT_EQ(Counter::built, 1);

    registry.registerLazySingleton<Repository>([] { return std::make_shared<RepositoryImpl>(); });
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

    registry.registerFactory<std::string>([] { return std::make_shared<std::string>("x"); });
    EXPECT_NE(registry.get<std::string>(), registry.get<std::string>());
}

TEST(ServiceRegistry, MisuseFailsWithTheTypeNamed) {
    ServiceRegistry registry;
    try {
        registry.get<Counter>();
        FAIL() << "expected RegistryError";
    } catch (const RegistryError& e) {
        EXPECT_NE(std::string(e.what()).find("Counter"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("not registered"), std::string::npos) << e.what();
    }

    registry.registerFactory<Counter>([] { return std::make_shared<Counter>(); });
    try {
        registry.registerLazySingleton<Counter>([] { return std::make_shared<Counter>(); });
        FAIL() << "expected RegistryError";
    } catch (const RegistryError& e) {
        EXPECT_NE(std::string(e.what()).find("already registered"), std::string::npos) << e.what();
    }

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
    auto first = registry.get<Counter>();
    EXPECT_TRUE(registry.isRegistered<Counter>());
    EXPECT_TRUE(registry.unregister<Counter>());
    EXPECT_FALSE(registry.isRegistered<Counter>());
    EXPECT_FALSE(registry.unregister<Counter>());

    registry.registerLazySingleton<Counter>([] { return std::make_shared<Counter>(); });
    EXPECT_NE(registry.get<Counter>(), first) << "a new registration builds a new instance";

    registry.reset();
    EXPECT_EQ(registry.size(), 0u);
    EXPECT_THROW(registry.get<Counter>(), RegistryError);
}

TEST(ServiceRegistry, EnginesHaveRegistriesOfTheirOwn) {
    Engine main;
    Engine chart(QStringLiteral("chart"));
    chart.setChartWindowEngine(true);
    main.registry().registerLazySingleton<Counter>([] { return std::make_shared<Counter>(); });
    chart.registry().registerLazySingleton<Counter>([] { return std::make_shared<Counter>(); });
    EXPECT_NE(main.registry().get<Counter>(), chart.registry().get<Counter>());
    EXPECT_FALSE(main.isChartWindowEngine());
    EXPECT_TRUE(chart.isChartWindowEngine());
}

} // namespace
} // namespace brakenvale
