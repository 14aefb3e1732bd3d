#include "desktop_session.h"

#include "desktop_tools.h"
#include "feature_modules.h"

#include "core/di/engine.h"
#include "core/modules/feature_module.h"
#include "core/navigation/desktop_open_pages.h"
#include "core/observers/desktop_open_pages_observer.h"
#include "core/observers/dialog_navigator_observer.h"
#include "core/observers/view_user_filter_reset.h"
#include "core/observers/view_user_filter_route_observer.h"
#include "core/router/desktop_navigation.h"
#include "core/router/desktop_routes.h"
#include "core/router/global_escape_shortcut.h"
#include "core/router/navigator.h"
#include "core/router/page_registry.h"
#include "core/router/tool_registry.h"
#include "core/session/create_user_draft_shell_hooks.h"
#include "core/session/session_hub.h"
#include "core/utils/url_opener.h"
#include "core/widgets/common/no_internet_connectivity_listener.h"
#include "features/market_watch/domain/connectivity_repository.h"
#include "root/app_session_end_handover.h"
#include "root/live_connectivity.h"
#include "root/root_view.h"

#include <QPointer>

#include <span>
#include <utility>
#include <vector>

namespace brakenvale {

namespace {

constexpr QLatin1StringView kSessionSignInRoute{"/"};
constexpr QLatin1StringView kSessionDashboardRoute{"/market-watch"};

// The mounted modules and the tools they registered, released with the root view after its
// pages (it is made after the navigator), and the part of the mount still to come.
class MountedModules final : public QObject {
public:
    using QObject::QObject;
    std::vector<std::unique_ptr<FeatureModule>> modules;
    std::shared_ptr<ToolRegistry> tools = std::make_shared<ToolRegistry>();
    std::function<void()> rest{};

    // Mounts the rest, once (a step that runs it again, or after it, does nothing).
    void complete() {
        if (std::function<void()> step = std::exchange(rest, {}))
            step();
    }
};

// Adds `factories`' modules after those mounted, in list order, each step over all of them.
void mountModules(const ModuleMount& mount, MountedModules& mounted, PageRegistry& pages,
                  const QList<FeatureModuleFactory>& factories) {
    const std::size_t first = mounted.modules.size();
    for (FeatureModuleFactory factory : factories)
        mounted.modules.push_back(factory(mount));
    const auto added = [&mounted, first] {
        return std::span<const std::unique_ptr<FeatureModule>>(mounted.modules).subspan(first);
    };
    for (const auto& module : added()) {
        const ServiceRegistry::RegistrationScope scope(mount.services, module->servicesScope());
        module->registerServices(mount.services);
    }
    for (const auto& module : added())
        module->registerPages(pages);
    for (const auto& module : added())
        module->registerTools(*mounted.tools);
    for (const auto& module : added())
        module->subscribeSession(mount.session);
}

// A new screen's reset of the shared user filter, as the session that owns the filter provides it
// at the time of the call (each session has its own; none registered means nothing to reset).
class SessionUserFilterReset final : public QObject, public ViewUserFilterReset {
public:
    SessionUserFilterReset(ServiceRegistry& services, QObject* parent) : QObject(parent), m_services(services) {}
    void resetViewUserFilterForNewScreen() override {
        if (m_services.isRegistered<ViewUserFilterReset>())
            m_services.get<ViewUserFilterReset>()->resetViewUserFilterForNewScreen();
    }

private:
    ServiceRegistry& m_services;
};

// Links open through the desktop's handler, http, https and mailto only.
void registerUrlLauncher(ServiceRegistry& sl) {
    if (sl.isRegistered<UrlLauncher>())
        return;
    sl.registerLazySingleton<UrlLauncher>([] {
        auto opener = std::make_shared<DesktopUrlOpener>();
        auto launcher = std::make_shared<UrlLauncher>(*opener);
        return std::shared_ptr<UrlLauncher>(launcher.get(), [launcher, opener](UrlLauncher*) mutable {
            launcher.reset();
            opener.reset();
        });
    });
}

// The rail's dot and the no-internet notice follow the machine's connectivity (a network and a
// name look-up that succeeds); it follows the repository once the modules have registered it.
LiveConnectivity* mountConnectivity(RootView& root) {
    auto* connectivity = new LiveConnectivity(&root);
    auto* dialogConnectivity = new LiveDialogConnectivity(*connectivity, connectivity);
    auto* offlineNotice = new DesktopNoInternetNotice(dialogConnectivity);
    QObject::connect(&root, &QObject::destroyed, [offlineNotice] { delete offlineNotice; });
    auto* offlineListener = new NoInternetConnectivityListener(nullptr, NoInternetPromptStyle::centeredDialog,
                                                               *connectivity, offlineNotice, nullptr, &root);
    offlineListener->setGeometry(0, 0, 0, 0);
    return connectivity;
}

// A 401 whose refresh fails or a 410 becomes the session holder's own sign-out.
void mountSessionEndHandover(ServiceRegistry& sl, QPointer<Navigator> nav, SessionHub& hub) {
    if (!sl.isRegistered<AppSessionEndHandover>())
        return;
    std::shared_ptr<AppSessionEndHandover> handover = sl.get<AppSessionEndHandover>();
    QPointer<SessionHub> session(&hub);
    handover->sessionHolder = [session] { return session && session->requestSignOut(SignOutRequest::whileActive); };
    handover->signInNavigator = [nav] { navigateDesktopAndClearStack(nav.data(), kSessionSignInRoute); };
    handover->signedInUser = [session] { return session && session->current().has_value(); };
    handover->marketWatchNavigator = [nav](QObject* page) {
        replaceDesktopRouteOfPage(nav.data(), page, kSessionDashboardRoute);
    };
}

} // namespace

std::function<void()> mountDesktopSession(Engine& engine, RootView& root, const QString& startRoute,
                                          DesktopMount timing) {
    ServiceRegistry& sl = engine.registry();
    SessionHub& hub = *sl.get<SessionHub>();
    registerUrlLauncher(sl);

    auto* navigator = new Navigator();
    navigator->setParent(&root);
    QPointer<Navigator> nav(navigator);
    auto* openPages = new DesktopOpenPages(navigator);
    LiveConnectivity* connectivity = mountConnectivity(root);

    auto* mounted = new MountedModules(&root);
    const ModuleMount mount{
        .engine = engine,
        .services = sl,
        .root = &root,
        .navigator = navigator,
        .openPages = openPages,
        .session = hub,
        .connectivity = connectivity,
    };
    const bool signInPageFirst = timing == DesktopMount::signInPageFirst && startRoute == kSessionSignInRoute;
    const QList<FeatureModuleFactory>& firstModules = signInPageFirst ? signInPageModules() : featureModules();
    auto pages = std::make_shared<PageRegistry>();
    sl.registerInstance<PageRegistry>(pages);
    mountModules(mount, *mounted, *pages, firstModules);
    // What stands on every module: the tools' pages, the connectivity repository, the
    // create-user wizard's session hooks and the Escape key.
    RootView* rootPage = &root;
    const bool chartWindowEngine = engine.isChartWindowEngine();
    const auto finish = [&sl, mounted, pages, rootPage, nav, connectivity, chartWindowEngine] {
        mountDesktopTools(*pages, mounted->tools);
        if (sl.isRegistered<ConnectivityRepository>())
            connectivity->follow(sl.get<ConnectivityRepository>());
        GlobalEscapeHooks escapeHooks;
        if (sl.isRegistered<CreateUserDraftShellHooks>()) {
            const CreateUserDraftShellHooks draft = *sl.get<CreateUserDraftShellHooks>();
            SessionListenerSteps& steps = rootPage->sessionListeners().steps();
            steps.restoreDraft = draft.restore;
            steps.releaseDraft = draft.release;
            escapeHooks.handleCreateUserDraft = draft.handleEscape;
        }
        escapeHooks.keepsOwnPage = chartWindowEngine;
        if (nav)
            new GlobalEscapeShortcut(rootPage, *nav, std::move(escapeHooks));
    };
    if (!signInPageFirst)
        finish();

    // The root view's session listeners follow every transition of the session holder.
    QPointer<RootView> rootView(&root);
    hub.onTransition(&root, [rootView](const SessionSnapshot& previous, const SessionSnapshot& next) {
        if (rootView)
            rootView->onSessionChanged(previous, next);
    });
    mountSessionEndHandover(sl, nav, hub);

    // Every screen opened, and every page that replaces another, starts without a chosen user;
    // and the modules not mounted yet are mounted before any page but the sign-in page is built.
    auto* userFilterReset = new SessionUserFilterReset(sl, navigator);
    QPointer<SessionUserFilterReset> freshUserFilter(userFilterReset);
    QPointer<MountedModules> whole(mounted);
    RouteTable routes = DesktopRoutes::getRoutes(*pages, [freshUserFilter, whole] {
        if (whole)
            whole->complete();
        if (freshUserFilter)
            freshUserFilter->resetViewUserFilterForNewScreen();
    });
    // A window engine's own page (not one of the desktop's named routes).
    if (!routes.contains(startRoute)) {
        routes.add(startRoute, [pages, startRoute](const RouteInfo& info, Navigator& nav, QWidget* parent) -> QWidget* {
            PageRequest request;
            request.navigator = &nav;
            request.routeName = startRoute;
            request.argument = info.argument;
            request.parent = parent;
            return pages->build(request);
        });
    }
    navigator->setRoutes(std::move(routes));
    new DesktopOpenPagesObserver(*navigator, *openPages, navigator);
    new DialogNavigatorObserver(*navigator, navigator);
    new ViewUserFilterRouteObserver(*navigator, *userFilterReset, navigator);
    navigator->pushNamed(startRoute);
    root.setNavigator(navigator->view());
    for (const auto& module : mounted->modules)
        module->start();
    if (!signInPageFirst)
        return [] {};

    // The rest: the other modules, what stands on all of them, then the other modules' start.
    mounted->rest = [mount, mounted, pages, finish] {
        const std::size_t first = mounted->modules.size();
        mountModules(mount, *mounted, *pages, featureModules().mid(signInPageModules().size()));
        finish();
        for (std::size_t i = first; i < mounted->modules.size(); ++i)
            mounted->modules[i]->start();
    };
    const auto completeWhole = [whole] {
        if (whole)
            whole->complete();
    };
    hub.runBeforeSignIn(completeWhole);
    return completeWhole;
}

} // namespace brakenvale
