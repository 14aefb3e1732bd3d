#pragma once

#include "core/di/session_scope.h"

#include <memory>
#include <vector>

class QWidget;

namespace brakenvale {

class ConnectivityStateSource;
class DesktopOpenPages;
class Engine;
class Navigator;
class PageRegistry;
class ServiceRegistry;
class SessionHub;
class ToolRegistry;

// What a feature module is mounted into: one main window's root, its navigator and open-pages
// strip, and the engine's registry and session hub. Whatever a module makes for the window is
// owned by `root` (directly or through the module object, which the root keeps).
struct ModuleMount {
    Engine& engine;
    ServiceRegistry& services;
    QWidget* root = nullptr;
    Navigator* navigator = nullptr;
    DesktopOpenPages* openPages = nullptr;
    SessionHub& session;
    // The live connection as the shell's notices read it (the rail's dot).
    ConnectivityStateSource* connectivity = nullptr;
};

// One feature's plug: everything the feature adds to the application, and nothing of any other
// feature. A module is made per window root (from the module list) and its steps run in this
// order, each over all modules in list order: services, pages, tools, session subscriptions,
// then `start` once the window shows the sign-in route. A module is the composition root of its
// feature, so it may ask the registry for what it needs (`get<T>()`); what it makes it hands on
// through constructors.
class FeatureModule {
public:
    virtual ~FeatureModule() = default;

    // The scope the module's lazy singletons and factories are registered in. A module whose
    // services hold a signed-in user's data or requests says `session`: they are built afresh in
    // every session and go with it, so nothing has to be cleared at sign-out (what it keeps for
    // the engine it registers with `registerApplicationLazySingleton`).
    virtual ServiceScope servicesScope() const { return ServiceScope::application; }
    virtual void registerServices(ServiceRegistry& services) { (void)services; }
    virtual void registerPages(PageRegistry& pages) { (void)pages; }
    virtual void registerTools(ToolRegistry& tools) { (void)tools; }
    virtual void subscribeSession(SessionHub& session) { (void)session; }
    virtual void start() {}
};

using FeatureModuleFactory = std::unique_ptr<FeatureModule> (*)(const ModuleMount& mount);

} // namespace brakenvale
