#include "desktop_session.h"

#include "features/account_stream/account_stream_module.h"

#include "desktop_tools.h"

#include "config/root/live_connectivity.h"
#include "config/root/root_view.h"
#include "config/root/session_listeners.h"
#include "config/shell/app_bar_section.h"
#include "config/shell/desktop_home_page.h"
#include "config/shell/shell_session.h"
#include "config/top_bar/session_actions.h"
#include "config/top_bar/shell_gates.h"
#include "core/di/app_session_end_handover.h"
#include "core/di/engine.h"
#include "core/di/hive_environment_store.h"
#include "core/navigation/desktop_open_pages.h"
#include "core/network/api_environment_state.h"
#include "core/network/api_environment_store.h"
#include "core/network/request_headers.h"
#include "core/network/request_layer.h"
#include "core/observers/desktop_open_pages_observer.h"
#include "core/observers/dialog_navigator_observer.h"
#include "core/platform/app_process_restart.h"
#include "core/router/desktop_navigation.h"
#include "core/router/desktop_routes.h"
#include "core/router/global_escape_shortcut.h"
#include "core/router/navigator.h"
#include "core/router/page_registry.h"
#include "core/router/route_placeholder_page.h"
#include "core/session/chart_session_stamp.h"
#include "core/session/session_cache_cleaner.h"
#include "core/session/session_trigger_settings.h"
#include "core/session/session_trigger_settings_store.h"
#include "core/socket/connection_status_cubit.h"
#include "core/socket/socket_bootstrap.h"
#include "core/socket/socket_manager.h"
#include "core/widgets/common/no_internet_connectivity_listener.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_storage.h"
#include "core/utils/url_opener.h"
#include "core/widgets/common/lottie_view.h"
#include "core/widgets/common/network_image_cache.h"
#include "features/app_version/app_update_bloc.h"
#include "features/app_version/app_update_prompt.h"
#include "features/app_version/latest_version_remote_data_source.h"
#include "features/app_version/patch_prompt_store.h"
#include "features/app_version/patch_update_listener.h"
#include "features/app_version/patch_updater.h"
#include "features/app_version/version_bloc.h"
#include "features/app_version/version_repository.h"
#include "features/auth/data/auth_repository_impl.h"
#include "features/auth/data/mfa_totp_remote_data_source.h"
#include "features/auth/data/mfa_totp_repository_impl.h"
#include "features/auth/desktop/auth_bloc_sign_in_actions.h"
#include "features/auth/desktop/change_password_dialog.h"
#include "features/auth/desktop/change_password_page.h"
#include "features/auth/desktop/change_password_repository_impl.h"
#include "features/auth/desktop/login_adaptive.h"
#include "features/auth/desktop/mandatory_change_password_flow.h"
#include "features/auth/domain/auth_service.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/auth/presentation/mfa_totp_bloc.h"

#include <QPointer>
#include <QTimer>

namespace brakenvale {

namespace {

const QString kSignInRoute = QStringLiteral("/");
const QString kDashboardRoute = QStringLiteral("/market-watch");
const QString kChangePasswordRoute = QStringLiteral("/tools/change-password");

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
    explicit TriggerSettingGates(std::shared_ptr<const SessionTriggerSettingsStore> store)
        : m_settings(std::move(store)) {}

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
    bool showManualTradeMenuItem(const QString& role) const override {
        return m_settings.showManualTradeMenuItem(role);
    }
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
    AuthSessionActions(std::shared_ptr<AuthService> service, AuthBloc* bloc)
        : m_service(std::move(service)), m_bloc(bloc) {}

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

// Before closing for a patch: fetch it, then remember that a restart is awaited.
QCoro::Task<> preparePatchRestart(std::shared_ptr<VersionRepository> repository,
                                  std::shared_ptr<PatchPromptStore> store, AppVersionInfo info) {
    co_await repository->downloadAvailablePatch();
    co_await store->markAwaitingRestart(std::move(info));
}

// Resolves what the first sign-in sends about this machine, so that it is ready by then.
QCoro::Task<> warmUpSignIn(std::shared_ptr<RequestLayer> layer) {
    (void)HeaderType::selector(HeaderMiscTypes::versionNo);
    co_await layer->deviceIdentity().resolveLoginDeviceInfo();
}

QCoro::Task<> exitForPatch(std::shared_ptr<AppProcessRestart> restart) {
    if (restart)
        co_await restart->exitCompletely();
}

void registerAuthServices(ServiceRegistry& sl) {
    if (!sl.isRegistered<AuthRepository>()) {
        sl.registerLazySingleton<AuthRepository>([&sl] {
            std::shared_ptr<RequestLayer> layer = sl.get<RequestLayer>();
            auto repository =
                std::make_shared<AuthRepositoryImpl>(layer->apiType(), layer->api(), layer->deviceIdentity());
            // The repository borrows the request layer's parts: keep the layer as long.
            return std::shared_ptr<AuthRepository>(repository.get(), [repository, layer](AuthRepository*) mutable {
                repository.reset();
                layer.reset();
            });
        });
    }
    if (!sl.isRegistered<MfaTotpRepository>()) {
        sl.registerLazySingleton<MfaTotpRepository>([&sl] {
            std::shared_ptr<RequestLayer> layer = sl.get<RequestLayer>();
            auto remote = std::make_shared<MfaTotpRemoteDataSourceImpl>(layer->apiType(), layer->api());
            auto repository = std::make_shared<MfaTotpRepositoryImpl>(remote);
            return std::shared_ptr<MfaTotpRepository>(repository.get(),
                                                      [repository, layer](MfaTotpRepository*) mutable {
                                                          repository.reset();
                                                          layer.reset();
                                                      });
        });
    }
    registerChangePasswordServices(sl);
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

    // The open-pages strip belongs to one session: every sign-out empties it, so no chip of
    // one user's pages reaches the next user.
    auto* openPages = new DesktopOpenPages(navigator);
    QPointer<DesktopOpenPages> strip(openPages);

    AuthSessionHooks hooks;
    hooks.clearOpenPages = [strip] {
        if (strip)
            strip->clear();
    };
    hooks.navigateToDashboard = [nav] { navigateDesktopAndClearStack(nav.data(), kDashboardRoute); };
    hooks.navigateToSignIn = [nav] { navigateDesktopAndClearStack(nav.data(), kSignInRoute); };
    // The login's chart-window stamp, which the session cache cleaner forgets with the session.
    std::shared_ptr<ChartSessionStamp> chartStamp = sl.get<ChartSessionStamp>();
    hooks.createChartSessionStamp = [] { return ChartSessionStamp::create(); };
    hooks.bindChartSessionStamp = [chartStamp](const QString& stamp) { chartStamp->bind(stamp); };
    hooks.forgetChartSessionStamp = [chartStamp] { chartStamp->forget(); };

    // The session holder is made below; what is bound before it reaches it through this.
    auto sessionRef = std::make_shared<QPointer<AuthBloc>>();
    auto signOut = [sessionRef] {
        if (*sessionRef && !(*sessionRef)->isClosed())
            (*sessionRef)->add(AuthLogout{});
    };
    ServiceRegistry* registry = &sl;
    std::function<ChangePasswordBloc*()> newChangePasswordBloc = [registry] {
        return makeChangePasswordBloc(*registry);
    };

    // A sign-in that demands a new password opens the mandatory dialog, once per user until
    // the next sign-out.
    auto passwordFlow = std::make_shared<MandatoryChangePasswordFlow>(
        [newChangePasswordBloc, signOut](QWidget* context, const PasswordPromptUser&, const QString& displayName) {
            ChangePasswordDialogOptions options;
            options.isMandatory = true;
            options.makeBloc = newChangePasswordBloc;
            options.signOut = signOut;
            ChangePasswordDialog::show(context, displayName, std::move(options));
        });
    hooks.forgetPasswordChangeMarker = [passwordFlow] { passwordFlow->forget(); };
    // The account stream and the book filters follow the session (until the session hub).
    hooks.syncExchangeFilter = [registry](const AuthState& state) { account_stream::onSignedIn(*registry, state); };
    hooks.stopAccountStreams = [registry] { account_stream::onSigningOut(*registry); };
    hooks.resetUserFilter = [registry] { account_stream::resetUserFilter(*registry); };
    hooks.reloadUserFilterUsers = [registry] { account_stream::reloadUserFilterUsers(*registry); };

    auto* bloc = new AuthBloc(
        AuthBlocDependencies{
            .service = *sl.get<AuthService>(),
            .storage = hive,
            .database = sl.get<DatabaseHelper>(),
            .tokenRefresh = layer->tokenRefresh(),
            .authHandler = layer->authHandler(),
            .cacheCleaner = *sl.get<SessionCacheCleaner>(),
            .triggerSettings = triggers.get(),
            .sockets = sockets.get(),
            .environment = sl.get<ApiEnvironmentState>().get(),
            .isChartWindowEngine = engine.isChartWindowEngine(),
            .hooks = hooks,
        },
        &root);
    QPointer<AuthBloc> session(bloc);
    *sessionRef = bloc;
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
        handover->signedInUser = [session] {
            if (!session || session->isClosed())
                return false;
            const AuthState& state = session->state();
            return (state.status == AuthStatus::loggedIn || state.status == AuthStatus::mustChangePassword) &&
                   state.userData != nullptr;
        };
        handover->marketWatchNavigator = [nav](QObject*) {
            if (nav)
                nav->pushReplacementNamed(kDashboardRoute);
        };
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
    auto* serverLogos = new NetworkImageCache(&layer->network(), &root);
    auto versionRepository = std::make_shared<VersionRepositoryImpl>(
        createPatchUpdater(), std::make_shared<LatestVersionRemoteDataSourceImpl>(layer->apiType(), layer->api()));
    auto promptStore = std::make_shared<PatchPromptStore>(std::make_shared<HivePromptValueStore>(hive));

    auto pages = std::make_shared<PageRegistry>();
    sl.registerInstance<PageRegistry>(pages);
    PatchUpdateListener::Options patchOptions;
    std::shared_ptr<AppProcessRestart> restart =
        sl.isRegistered<AppProcessRestart>() ? sl.get<AppProcessRestart>() : std::shared_ptr<AppProcessRestart>();
    patchOptions.prepareRestart = [versionRepository, promptStore](AppVersionInfo info) {
        return preparePatchRestart(versionRepository, promptStore, std::move(info));
    };
    patchOptions.exitApplication = [restart] { return exitForPatch(restart); };

    pages->registerPage(kSignInRoute, [=](const PageRequest& request) -> QWidget* {
        LoginDesktopDependencies deps;
        deps.actions = actions;
        deps.environment = environment.get();
        deps.environmentStore.emplace(environment.get(), std::make_shared<HiveEnvironmentStore>(hive));
        deps.urlLauncher = launcher;
        deps.imageCache = serverLogos;
        deps.warmUp = [layer] { auto running = warmUpSignIn(layer); };
        deps.mandatoryPasswordPrompt = [passwordFlow](QWidget* context, bool mustChange,
                                                      std::optional<PasswordPromptUser> user) {
            passwordFlow->showIfNeeded(context, mustChange, user);
        };
        auto* version = new VersionBloc(promptStore, versionRepository);
        return new LoginAdaptive(std::move(deps), version, patchOptions, request.parent);
    });

    // Every signed-in route opens inside the page frame (rail, open-pages strip); a feature
    // that has no page yet shows the plain "not available" body there.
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

    // While somebody is signed in, a dropped connection to the trading server turns the rail's
    // dot red and shows the no-internet notice until the connection is back.
    std::shared_ptr<SocketManager> socketManager = sl.get<SocketManager>();
    auto* connectivity = new LiveConnectivity(
        [socketManager] {
            if (socketManager)
                auto reconnecting = socketManager->ensureConnected();
        },
        &root);
    ConnectionStatusCubit& liveStatus = root.connectionStatus();
    QPointer<ConnectionStatusCubit> liveStatusGuard(&liveStatus);
    QObject::connect(&liveStatus, &StateHolder::stateChanged, connectivity, [connectivity, liveStatusGuard] {
        if (liveStatusGuard)
            connectivity->setConnectionState(liveStatusGuard->state().overall);
    });
    QObject::connect(shellSession, &ShellSession::changed, connectivity, [connectivity, shellSession] {
        connectivity->setSignedIn(shellSession->view().signedIn);
    });
    auto* dialogConnectivity = new LiveDialogConnectivity(*connectivity, connectivity);
    auto* offlineNotice = new DesktopNoInternetNotice(dialogConnectivity);
    QObject::connect(&root, &QObject::destroyed, [offlineNotice] { delete offlineNotice; });
    auto* offlineListener = new NoInternetConnectivityListener(nullptr, NoInternetPromptStyle::centeredDialog,
                                                               *connectivity, offlineNotice, nullptr, &root);
    offlineListener->setGeometry(0, 0, 0, 0);
    shell.rail.connectivity = connectivity;

    // Newer releases are looked for from the market watch, and offered in a sheet there.
    QPointer<AppUpdateBloc> updates(new AppUpdateBloc(versionRepository, &root));
    UpdateLinkOpener openUpdate = [launcher](const QUrl& url) {
        const Result<bool> opened = launcher->open(url.toString());
        return opened.isOk() && opened.value();
    };

    // The tools of the top bar's menus.
    auto tools = std::make_shared<DesktopToolServices>();
    tools->makeMfaTotpBloc = [registry] { return new MfaTotpBloc(registry->get<MfaTotpRepository>()); };
    tools->makeChangePasswordBloc = newChangePasswordBloc;
    tools->userName = [session] {
        return session && session->state().userData ? session->state().userData->userName().value_or(QString())
                                                    : QString();
    };
    tools->clientSession = [session] { return session && session->state().isClientSession(); };
    tools->signOut = signOut;
    shell.runMenuAction = [nav, tools](QWidget* context, const MenuItemData& entry) {
        runDesktopMenuAction(nav.data(), context, entry, *tools);
    };
    pages->registerPage(QStringLiteral("/home"),
                        [shell, gates, sessionActions](const PageRequest& request) -> QWidget* {
                            return new DesktopHomePage(shell, request.parent);
                        });
    for (const DesktopRouteEntry& entry : DesktopRoutes::entries()) {
        if (entry.name == kSignInRoute || pages->find(entry.name))
            continue;
        pages->registerPage(
            entry.name,
            [shell, gates, sessionActions, tools, entry, updates, openUpdate](const PageRequest& request) -> QWidget* {
                AppBarSectionInputs inputs;
                inputs.selectedItemTitle = entry.title;
                QWidget* body = nullptr;
                if (entry.name == kChangePasswordRoute) {
                    ChangePasswordPageOptions options;
                    options.clientSession = tools->clientSession();
                    options.makeBloc = tools->makeChangePasswordBloc;
                    options.signOut = tools->signOut;
                    body = new ChangePasswordPage(std::move(options), nullptr);
                } else {
                    body = new RoutePlaceholderPage(entry.name, entry.title);
                }
                auto* section = new AppBarSection(shell, std::move(inputs), body, request.parent);
                if (entry.name == kDashboardRoute && updates)
                    new AppUpdateCheckListener(section, updates, openUpdate);
                // The market watch opens the tool it was brought back for after its first frame.
                if (request.toolsDialog) {
                    const MarketWatchToolsDialog kind = *request.toolsDialog;
                    QPointer<AppBarSection> page(section);
                    QTimer::singleShot(0, section, [page, kind, tools] {
                        if (page)
                            openMarketWatchTool(page, kind, *tools);
                    });
                }
                return section;
            });
    }

    navigator->setRoutes(DesktopRoutes::getRoutes(*pages, [] {}));
    new DesktopOpenPagesObserver(*navigator, *openPages, navigator);
    new DialogNavigatorObserver(*navigator, navigator);
    new GlobalEscapeShortcut(&root, *navigator);
    navigator->pushNamed(kSignInRoute);
    root.setNavigator(navigator->view());

    // The application is up: the trading illustration is read ahead (only logged), then the
    // stored session is checked.
    bloc->add(AppInit{});
    LottieView::preload(QStringLiteral("animations/trade.json"));
    bloc->add(CheckAuthStatus{});
}

} // namespace brakenvale
