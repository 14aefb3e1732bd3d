#pragma once

#include "core/di/engine.h"
#include "core/session/session_hub.h"
#include "features/users/users_module.h"
#include "tests/core/request/request_test_support.h"

#include <memory>

namespace brakenvale::test {

// The users module mounted over the sandbox, signed in as the superadmin: the holders come from
// the module's registry, as the wizard screens get them.
class UsersModuleSandboxTest : public RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn(QStringLiteral("sandbox-token-superadmin"));
        registry.registerLazySingleton<RequestLayer>(
            [this] { return std::shared_ptr<RequestLayer>(&layer(), [](RequestLayer*) {}); });
        module = makeUsersModule(ModuleMount{engine, registry, nullptr, nullptr, nullptr, hub, nullptr});
        module->registerServices(registry);
    }
    void TearDown() override {
        module.reset();
        RequestLayerFixture::TearDown();
    }

    Engine engine;
    SessionHub hub;
    ServiceRegistry& registry = engine.registry();
    std::unique_ptr<FeatureModule> module;
};

} // namespace brakenvale::test
