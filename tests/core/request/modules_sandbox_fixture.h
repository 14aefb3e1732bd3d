#pragma once

#include "core/di/engine.h"
#include "core/di/service_registry.h"
#include "core/modules/feature_module.h"
#include "core/session/session_hub.h"
#include "core/utils/wall_clock.h"
#include "tests/core/request/request_test_support.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace brakenvale::test {

using MakeFeatureModule = std::unique_ptr<FeatureModule> (*)(const ModuleMount&);

// Feature modules mounted over a request layer the test keeps, as the composition root mounts
// them: each registers its services within its own scope, so that what a module keeps per session
// ends with the session's scope. They go before the engine and the hub they were mounted on.
struct ScopedModules {
    ScopedModules(RequestLayer& layer, std::initializer_list<MakeFeatureModule> makers) {
        registry.registerLazySingleton<RequestLayer>(
            [&layer] { return std::shared_ptr<RequestLayer>(&layer, [](RequestLayer*) {}); });
        for (MakeFeatureModule make : makers)
            modules.push_back(make(ModuleMount{engine, registry, nullptr, nullptr, nullptr, hub, nullptr}));
        for (const std::unique_ptr<FeatureModule>& module : modules) {
            const ServiceRegistry::RegistrationScope scope(registry, module->servicesScope());
            module->registerServices(registry);
        }
    }
    // The modules follow the hub's sign-outs, as the shell's session does.
    void subscribeSessions() {
        for (const std::unique_ptr<FeatureModule>& module : modules)
            module->subscribeSession(hub);
    }

    Engine engine;
    SessionHub hub;
    ServiceRegistry& registry = engine.registry();
    std::vector<std::unique_ptr<FeatureModule>> modules;
};

// Feature modules mounted over the sandbox's request layer: the holders come from the modules'
// registry, as the screens get them. The modules go in the reverse of their mounting order.
class ModulesSandboxFixture : public RequestLayerFixture {
protected:
    using MakeModule = MakeFeatureModule;

    // Mounts each module in turn, the layer lent to the registry and the machine's clock given to
    // it (as the composition root gives them) before the first.
    void mountModules(std::initializer_list<MakeModule> makers) {
        if (!m_layerLent) {
            registry.registerLazySingleton<RequestLayer>(
                [this] { return std::shared_ptr<RequestLayer>(&layer(), [](RequestLayer*) {}); });
            if (!registry.isRegistered<WallClock>())
                registry.registerInstance<WallClock>(std::make_shared<WallClock>());
        }
        m_layerLent = true;
        for (MakeModule make : makers) {
            modules.push_back(make(ModuleMount{engine, registry, nullptr, nullptr, nullptr, hub, nullptr}));
            modules.back()->registerServices(registry);
        }
    }
    void TearDown() override {
        while (!modules.empty())
            modules.pop_back();
        RequestLayerFixture::TearDown();
    }

    Engine engine;
    SessionHub hub;
    ServiceRegistry& registry = engine.registry();
    std::vector<std::unique_ptr<FeatureModule>> modules;

private:
    bool m_layerLent = false;
};

} // namespace brakenvale::test
