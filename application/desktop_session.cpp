#include "desktop_session.h"

#include "config/root/root_view.h"
#include "config/shell/app_bar_section.h"
#include "config/shell/desktop_home_page.h"
#include "config/shell/shell_session.h"
#include "config/top_bar/session_actions.h"
#include "config/top_bar/shell_gates.h"
#include "core/router/route_placeholder_page.h"
#include "core/session/session_trigger_settings.h"
#include "config/root/session_listeners.h"
#include "core/di/app_session_end_handover.h"
#include "core/di/engine.h"
#include "core/network/api_environment_state.h"
#include "core/network/api_environment_store.h"
#include "core/network/request_layer.h"
#include "core/observers/desktop_open_pages_observer.h"
#include "core/observers/dialog_navigator_observer.h"
#include "core/navigation/desktop_open_pages.h"
#include "core/router/desktop_navigation.h"
#include "core/router/desktop_routes.h"
#include "core/router/navigator.h"
#include "core/router/page_registry.h"
#include "core/di/hive_environment_store.h"
#include "core/session/session_cache_cleaner.h"
#include "core/session/session_trigger_settings_store.h"
#include "core/socket/socket_bootstrap.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_storage.h"
#include "core/utils/url_opener.h"
#include "features/app_version/latest_version_remote_data_source.h"
#include "features/app_version/patch_prompt_store.h"
#include "features/app_version/patch_updater.h"
#include "features/app_version/version_bloc.h"
#include "features/app_version/version_repository.h"
#include "features/auth/data/auth_repository_impl.h"
#include "features/auth/desktop/auth_bloc_sign_in_actions.h"
#include "features/auth/desktop/login_adaptive.h"
#include "features/auth/domain/auth_service.h"
#include "features/auth/presentation/auth_bloc.h"

#include <QPointer>

namespace brakenvale {

namespace {

const QString kSignInRoute = QStringLiteral("/");
const QString kDashboardRoute = QStringLiteral("/market-watch");

// The acknowledged-release and patch keys of the version prompts, kept in the box store.
class HivePromptValueStore final : public PromptValueStore {
public:
    explicit HivePromptValueStore(std::shared_ptr<HiveStorage> storage) : m_storage(std::move(storage)) {}

    std::optional<QCborValue> read(const QString& key) override { return m_storage->read<QCborValue>(key); }
    QCoro::Task<> save(QString key, QCborValue value) override {
        std::shared_ptr<HiveStorage> storage = m_storage;
        co_await storage->save(std::move(key), std::move(value));
    }

private:
    std::shared_ptr<HiveStorage> m_storage;
};

// The top bar's gates over the session's trigger settings.
class TriggerSettingGates final : public ShellGates {
public:
    explicit TriggerSettingGates(std::shared_ptr<const SessionTriggerSettingsStore> store) : m_settings(std::move(store)) {}

    bool showOperationsTab(const QString& role) const override { return m_settings.showOperationsTab(role); }
    bool showSurveillanceTab(const QString& role) const override { return m_settings.showSurveillanceTab(role); }
    bool showCreateUserMenuItem(const QString& role) const override { return m_settings.showCreateUserMenuItem(role); }
    bool showSettlementProgressMenuItem(const QString& role) const override {
        return m_settings.showSettlementProgressMenuItem(role);
    }
    bool showIndianTokenUpdateMenuItem(const QString& role) const override {
        return m_settings.showIndianTokenUpdateMenuItem(role);
    }
    bool showProfitLossReportMenuItem(const QString& role) const override {
        return m_settings.showProfitLossReportMenuItem(role);
    }
    bool showManualTradeMenuItem(const QString& role) const override { return m_settings.showManualTradeMenuItem(role); }
    bool showDeleteTradeActions(const QString& role) const override { return m_settings.showDeleteTradeActions(role); }
    bool showRejectTradeActions(const QString& role) const override { return m_settings.showRejectTradeActions(role); }
    bool enabled(const QString& key) const override { return m_settings.enabled(key); }
    int revision() const override { return m_settings.revision(); }

private:
    SessionTriggerSettings m_settings;
};

// The session as the page frame reads it, following the session holder.
class AuthShellSession final : public ShellSession {
public:
    AuthShellSession(AuthBloc* bloc, QObject* parent) : ShellSession(parent), m_bloc(bloc) {
        connect(bloc, &StateHolder::stateChanged, this, &ShellSession::changed);
    }

    ShellSessionView view() const override {
        ShellSessionView out;
        if (!m_bloc)
            return out;
        const AuthState& state = m_bloc->state();
        const bool active = state.status == AuthStatus::loggedIn || state.status == AuthStatus::mustChangePassword;
        out.signedIn = active && state.userData != nullptr;
        out.demo = m_bloc->isDemoSession();
        if (state.userData) {
            out.userName = state.userData->userName();
            out.userId = state.userData->userId();
            const auto& role = state.userData->userRoleResponse();
            out.role = role && role->role ? *role->role : QString();
        }
        return out;
    }

private:
    QPointer<AuthBloc> m_bloc;
};

// What the rail asks of the session: the server's lock, then the session holder's sign-out.
class AuthSessionActions final : public SessionActions {
public:
    AuthSessionActions(std::shared_ptr<AuthService> service, AuthBloc* bloc) : m_service(std::move(service)), m_bloc(bloc) {}

    QCoro::Task<Result<QString>> lockMe() override {
        std::shared_ptr<AuthService> service = m_service;
        Result<QString> result = co_await service->lockMe();
        co_return result;
    }
    void signOut() override {
        if (m_bloc)
            m_bloc->add(AuthLogout{});
    }

private:
    std::shared_ptr<AuthService> m_service;
    QPointer<AuthBloc> m_bloc;
};

SessionSnapshot snapshotOf(const AuthState& state) {
    SessionSnapshot snapshot;
    if (state.status == AuthStatus::loggedIn)
        snapshot.status = SessionSnapshot::Status::loggedIn;
    else if (state.status == AuthStatus::unauthenticated)
        snapshot.status = SessionSnapshot::Status::unauthenticated;
    if (state.userData)
        snapshot.userId = state.userData->userId().value_or(QString());
    return snapshot;
}

void registerAuthServices(ServiceRegistry& sl) {
    if (!sl.isRegistered<AuthRepository>()) {
        sl.registerLazySingleton<AuthRepository>([&sl] {
            std::shared_ptr<RequestLayer> layer = sl.get<RequestLayer>();
            auto repository = std::make_shared<AuthRepositoryImpl>(layer->apiType(), layer->api(), layer->deviceIdentity());
            // The repository borrows the request layer's parts: keep the layer as long.
            return std::shared_ptr<AuthRepository>(repository.get(), [repository, layer](AuthRepository*) mutable {
                repository.reset();
                layer.reset();
            });
        });
    }
    if (!sl.isRegistered<AuthService>()) {
        sl.registerLazySingleton<AuthService>([&sl] {
            std::shared_ptr<AuthRepository> repository = sl.get<AuthRepository>();
            auto service = std::make_shared<AuthService>(*repository);
            return std::shared_ptr<AuthService>(service.get(), [service, repository](AuthService*) mutable {
                service.reset();
                repository.reset();
            });
        });
    }
}

} // namespace

void mountDesktopSession(Engine& engine, RootView& root) {
    ServiceRegistry& sl = engine.registry();
    registerAuthServices(sl);

    std::shared_ptr<RequestLayer> layer = sl.get<RequestLayer>();
    std::shared_ptr<HiveStorage> hive = sl.get<HiveStorage>();
    std::shared_ptr<SessionTriggerSettingsStore> triggers = sl.get<SessionTriggerSettingsStore>();
    std::shared_ptr<SocketBootstrap> sockets = sl.get<SocketBootstrap>();

    auto* navigator = new Navigator();
    navigator->setParent(&root);
    QPointer<Navigator> nav(navigator);

    AuthSessionHooks hooks;
    hooks.navigateToDashboard = [nav] { navigateDesktopAndClearStack(nav.data(), kDashboardRoute); };
    hooks.navigateToSignIn = [nav] { navigateDesktopAndClearStack(nav.data(), kSignInRoute); };

    auto* bloc = new AuthBloc(AuthBlocDependencies{
                                  .service = *sl.get<AuthService>(),
                                  .storage = hive,
                                  .database = sl.get<DatabaseHelper>(),
                                  .tokenRefresh = layer->tokenRefresh(),
                                  .authHandler = layer->authHandler(),
                                  .cacheCleaner = *sl.get<SessionCacheCleaner>(),
                                  .triggerSettings = triggers.get(),
                                  .sockets = sockets.get(),
                                  .isChartWindowEngine = engine.isChartWindowEngine(),
                                  .hooks = hooks,
                              },
                              &root);
    QPointer<AuthBloc> session(bloc);
    QPointer<RootView> rootView(&root);
    bloc->onTransition(&root, [rootView](const AuthState& previous, const AuthState& current) {
        if (rootView)
            rootView->onSessionChanged(snapshotOf(previous), snapshotOf(current));
    });

    // A 401 whose refresh fails or a 410 becomes the session holder's own sign-out.
    if (sl.isRegistered<AppSessionEndHandover>()) {
        std::shared_ptr<AppSessionEndHandover> handover = sl.get<AppSessionEndHandover>();
        handover->sessionHolder = [session] {
            if (!session || session->isClosed() || session->state().status == AuthStatus::unauthenticated)
                return false;
            session->add(AuthLogout{});
            return true;
        };
        handover->signInNavigator = [nav] { navigateDesktopAndClearStack(nav.data(), kSignInRoute); };
    }

    // The sign-in page and what it needs, owned by the root view.
    auto* actions = new AuthBlocSignInActions(*bloc, &root);
    auto* opener = new DesktopUrlOpener();
    auto* launcher = new UrlLauncher(*opener);
    QObject::connect(&root, &QObject::destroyed, [opener, launcher] {
        delete launcher;
        delete opener;
    });
    std::shared_ptr<ApiEnvironmentState> environment = sl.get<ApiEnvironmentState>();
    auto versionRepository = std::make_shared<VersionRepositoryImpl>(
        createPatchUpdater(), std::make_shared<LatestVersionRemoteDataSourceImpl>(layer->apiType(), layer->api()));
    auto promptStore = std::make_shared<PatchPromptStore>(std::make_shared<HivePromptValueStore>(hive));

    auto pages = std::make_shared<PageRegistry>();
    sl.registerInstance<PageRegistry>(pages);
    pages->registerPage(kSignInRoute, [=](const PageRequest& request) -> QWidget* {
        LoginDesktopDependencies deps;
        deps.actions = actions;
        deps.environment = environment.get();
        deps.environmentStore.emplace(environment.get(), std::make_shared<HiveEnvironmentStore>(hive));
        deps.urlLauncher = launcher;
        auto* version = new VersionBloc(promptStore, versionRepository);
        return new LoginAdaptive(std::move(deps), version, PatchUpdateListener::Options{}, request.parent);
    });

    // Every signed-in route opens inside the page frame (rail, open-pages strip); a feature
    // that has no page yet shows the plain "not available" body there.
    auto* openPages = new DesktopOpenPages(navigator);
    auto* shellSession = new AuthShellSession(bloc, &root);
    auto gates = std::make_shared<TriggerSettingGates>(triggers);
    auto sessionActions = std::make_shared<AuthSessionActions>(sl.get<AuthService>(), bloc);
    ShellServices shell;
    shell.navigator = navigator;
    shell.openPages = openPages;
    shell.gates = gates.get();
    shell.session = shellSession;
    shell.rail.actions = sessionActions.get();
    shell.rail.version = RailVersion{QStringLiteral(BRAKENVALE_VERSION), QString::number(BRAKENVALE_BUILD_NUMBER)};
    shell.rail.productionLocked = environment->isProdTrue();
    shell.rail.environmentLabel = apiEnvironmentName(environment->current()).toUpper();
    pages->registerPage(QStringLiteral("/home"), [shell, gates, sessionActions](const PageRequest& request) -> QWidget* {
        return new DesktopHomePage(shell, request.parent);
    });
    for (const DesktopRouteEntry& entry : DesktopRoutes::entries()) {
        if (entry.name == kSignInRoute || pages->find(entry.name))
            continue;
        pages->registerPage(entry.name, [shell, gates, sessionActions, entry](const PageRequest& request) -> QWidget* {
            AppBarSectionInputs inputs;
            inputs.selectedItemTitle = entry.title;
            auto* body = new RoutePlaceholderPage(entry.name, entry.title);
            return new AppBarSection(shell, std::move(inputs), body, request.parent);
        });
    }

    navigator->setRoutes(DesktopRoutes::getRoutes(*pages, [] {}));
    new DesktopOpenPagesObserver(*navigator, *openPages, navigator);
    new DialogNavigatorObserver(*navigator, navigator);
    navigator->pushNamed(kSignInRoute);
    root.setNavigator(navigator->view());

    bloc->add(CheckAuthStatus{});
}

} // namespace brakenvale
