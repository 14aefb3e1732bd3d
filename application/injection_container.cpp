#include "injection_container.h"

#include "core/di/engine.h"
#include "core/export/admin_trading_export_launcher.h"
#include "core/export/desktop_file_opener.h"
#include "core/export/network_byte_downloader.h"
#include "core/export/qt_save_file_dialog.h"
#include "core/export/table_export_service.h"
#include "core/network/api.h"
#include "core/network/api_cache_manager.h"
#include "core/network/api_environment_state.h"
#include "core/network/api_root.h"
#include "core/network/request_layer.h"
#include "core/request/hive_session_value_store.h"
#include "core/session/chart_session_stamp.h"
#include "core/session/session_cache_cleaner.h"
#include "core/session/session_hub.h"
#include "core/session/session_trigger_settings_store.h"
#include "core/socket/market_data_repository_impl.h"
#include "core/socket/socket_bootstrap.h"
#include "core/state/page_choices.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_storage.h"
#include "core/storage/notification_settings_store.h"
#include "core/utils/wall_clock.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "core/ws_service/ws_service.h"
#include "root/app_session_end_handover.h"
#include "root/global_dependencies.h"
#include "root/hive_environment_store.h"
#include "root/live_connections.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>

namespace brakenvale {
namespace {

// After a successful token refresh every connection of the live session reconnects with the
// new token.
class SocketManagerReconnector final : public LiveConnectionsReconnector {
public:
    explicit SocketManagerReconnector(ServiceRegistry& registry) : m_registry(registry) {}
    QCoro::Task<> reconnectAllLiveConnections() override {
        std::shared_ptr<SocketManager> manager = m_registry.get<SocketManager>();
        co_await manager->reconnectAll();
    }

private:
    ServiceRegistry& m_registry;
};

// The request layer with what it refers to, released together and in this order.
struct RequestServices {
    std::shared_ptr<SessionValueStore> store;
    std::shared_ptr<ApiEnvironmentState> environment;
    std::shared_ptr<SessionEndHandover> handover;
    std::unique_ptr<SocketManagerReconnector> reconnector;
    std::unique_ptr<RequestLayer> layer;

    ~RequestServices() { layer.reset(); }
};

// A part of a shared object, handed out under its own type and keeping the whole alive.
template <class Part, class Whole>
std::shared_ptr<Part> partOf(const std::shared_ptr<Whole>& whole, Part& part) {
    return std::shared_ptr<Part>(whole, &part);
}

QCoro::Task<Result<QJsonObject>> fetchUserDetails(std::shared_ptr<RequestLayer> layer) {
    const QString url = layer->api().usersMeDetails();
    ApiResponse reply = co_await layer->apiType().getApi(url);
    Result<QJsonObject> details = SessionTriggerSettingsStore::readUserDetailsReply(reply.status(), reply.data.toObject());
    co_return details;
}

// The owner of an engine's own sign-out and account-switch steps on its session hub.
class SessionEngineSteps : public QObject {};

// A cache clear may wait for the box store; it is bounded all the same.
constexpr std::chrono::milliseconds kSessionCacheStepLimit{5000};

QCoro::Task<> clearTriggerSettings(ServiceRegistry* registry) {
    std::shared_ptr<SessionTriggerSettingsStore> store = registry->get<SessionTriggerSettingsStore>();
    co_await store->clear();
}

// The live session ends and restarts within this (a sign-out waits for its streams less).
constexpr std::chrono::milliseconds kLiveSessionEndLimit{5000};

QCoro::Task<> endLiveSession(ServiceRegistry* registry) {
    std::shared_ptr<SocketBootstrap> sockets = registry->get<SocketBootstrap>();
    co_await sockets->onLogout();
}

QCoro::Task<> startLiveSession(ServiceRegistry* registry) {
    std::shared_ptr<SocketBootstrap> sockets = registry->get<SocketBootstrap>();
    co_await sockets->onLogin();
}

QCoro::Task<Result<Unit>> runSessionCacheSteps(std::weak_ptr<SessionHub> hub) {
    if (std::shared_ptr<SessionHub> held = hub.lock()) {
        QCoro::Task<> steps = held->runSigningOut(kFirstSessionCache);
        co_await steps;
    }
    co_return Unit{};
}

void registerRequestLayer(Engine& engine) {
    ServiceRegistry& sl = engine.registry();
    const bool isChartWindowEngine = engine.isChartWindowEngine();

    sl.registerLazySingleton<SessionValueStore>(
        [&sl] { return std::make_shared<HiveSessionValueStore>(sl.get<HiveStorage>()); });
    sl.registerLazySingleton<AppSessionEndHandover>([&sl] { return std::make_shared<AppSessionEndHandover>(sl); });
    sl.registerLazySingleton<SessionEndHandover>([&sl] { return sl.get<AppSessionEndHandover>(); });
    sl.registerLazySingleton<RequestLayer>([&sl, isChartWindowEngine] {
        auto services = std::make_shared<RequestServices>();
        services->store = sl.get<SessionValueStore>();
        services->environment = sl.get<ApiEnvironmentState>();
        services->handover = sl.get<SessionEndHandover>();
        services->reconnector = std::make_unique<SocketManagerReconnector>(sl);
        services->layer = std::make_unique<RequestLayer>(RequestLayer::Dependencies{
            .store = *services->store,
            .environment = *services->environment,
            .handover = *services->handover,
            .reconnector = services->reconnector.get(),
            .isChartWindowEngine = isChartWindowEngine,
            .sessionScopes = &sl,
        });
        return partOf(services, *services->layer);
    });
    sl.registerLazySingleton<ApiType>([&sl] {
        auto layer = sl.get<RequestLayer>();
        return partOf(layer, layer->apiType());
    });
    sl.registerLazySingleton<HeaderType>([&sl] {
        auto layer = sl.get<RequestLayer>();
        return partOf(layer, layer->headers());
    });
    sl.registerLazySingleton<TokenRefreshService>([&sl] {
        auto layer = sl.get<RequestLayer>();
        return partOf(layer, layer->tokenRefresh());
    });
    sl.registerLazySingleton<AuthHandler>([&sl] {
        auto layer = sl.get<RequestLayer>();
        return partOf(layer, layer->authHandler());
    });
    sl.registerLazySingleton<DeviceIdentity>([&sl] {
        auto layer = sl.get<RequestLayer>();
        return partOf(layer, layer->deviceIdentity());
    });
    sl.registerLazySingleton<ApiCacheManager>([&sl] {
        auto layer = sl.get<RequestLayer>();
        return partOf(layer, layer->cacheManager());
    });
}

void registerLiveConnections(Engine& engine, QPointer<QWidget> window) {
    ServiceRegistry& sl = engine.registry();
    const bool isChartWindowEngine = engine.isChartWindowEngine();
    sl.registerLazySingleton<LiveConnections>([&sl, window, isChartWindowEngine] {
        auto layer = sl.get<RequestLayer>();
        auto environment = sl.get<ApiEnvironmentState>();
        return std::make_shared<LiveConnections>(LiveConnections::Dependencies{
            .environment = *environment,
            .headers = layer->headers(),
            .keepAlive = std::make_shared<std::pair<std::shared_ptr<RequestLayer>, std::shared_ptr<ApiEnvironmentState>>>(
                layer, environment),
            .window = window,
            .isChartWindowEngine = isChartWindowEngine,
        });
    });
    sl.registerLazySingleton<SocketManager>([&sl] {
        auto live = sl.get<LiveConnections>();
        return partOf(live, live->manager());
    });
    // The engine's live connections by name ("market", "stream", "surveillance"), each kept
    // alive with the whole, for the features that read one of them.
    sl.registerFactoryParam<WSService>([&sl](const QString& name) -> std::shared_ptr<WSService> {
        auto live = sl.get<LiveConnections>();
        if (name == u"market")
            return partOf(live, live->market());
        if (name == u"stream")
            return partOf(live, live->stream());
        if (name == u"surveillance")
            return partOf(live, live->surveillance());
        return nullptr;
    });
}

// The exports of the window's lists: the local table export and the server's export of the
// trading lists, over one save dialog of the window and the desktop's file associations.
struct ExportServices {
    // The local exports' files wait in a private folder of the process, removed with the engine.
    QTemporaryDir folder{QDir(QDir::tempPath()).filePath(QStringLiteral("brakenvale-export-XXXXXX"))};
    std::unique_ptr<QtSaveFileDialog> dialog;
    DesktopFileOpener opener;
    std::unique_ptr<ExportFileSaver> saver;
    std::unique_ptr<NetworkByteDownloader> downloader;
    std::unique_ptr<TableExportService> table;
    std::unique_ptr<AdminTradingExportService> server;
    std::unique_ptr<AdminTradingExportLauncher> launcher;
};

void registerExports(Engine& engine, QPointer<QWidget> window) {
    ServiceRegistry& sl = engine.registry();
    sl.registerLazySingleton<ExportServices>([&sl, window] {
        auto out = std::make_shared<ExportServices>();
        out->dialog = std::make_unique<QtSaveFileDialog>(window.data());
        out->saver = std::make_unique<ExportFileSaver>(*out->dialog, out->opener, [window](const QString& note) {
            if (window)
                AppToast::show(window, {.message = note, .tone = SnackBarTone::neutral});
        });
        std::shared_ptr<RequestLayer> layer = sl.get<RequestLayer>();
        std::shared_ptr<SessionValueStore> store = sl.get<SessionValueStore>();
        out->downloader = std::make_unique<NetworkByteDownloader>(
            layer->network(), [store] { return store->read(SessionKeys::authToken).value_or(QString()); });
        out->table = std::make_unique<TableExportService>(
            *out->saver, [] { return QDateTime::currentMSecsSinceEpoch(); }, out->folder.path());
        std::weak_ptr<RequestLayer> weakLayer = layer;
        out->server = std::make_unique<AdminTradingExportService>(*out->downloader, *out->saver, [weakLayer] {
            std::shared_ptr<RequestLayer> held = weakLayer.lock();
            return held ? apiRoot(held->api()) : QString();
        });
        std::weak_ptr<SessionHub> hub = sl.get<SessionHub>();
        out->launcher = std::make_unique<AdminTradingExportLauncher>(
            *out->server,
            [hub] {
                std::shared_ptr<SessionHub> held = hub.lock();
                if (!held || !held->current())
                    return ExportSessionRoles{};
                const SignedInSession& s = *held->current();
                return ExportSessionRoles::ofSession(true, s.role, s.isAdmin, s.isSuperadmin);
            },
            [window](bool success, const QString& message) {
                if (window)
                    AppToast::show(window,
                                   {.message = message, .tone = success ? SnackBarTone::success : SnackBarTone::error});
            });
        return out;
    });
    // A host (or a journey) may bring its own local table export, over its own save dialog.
    if (!sl.isRegistered<TableExportService>())
        sl.registerLazySingleton<TableExportService>([&sl] {
            std::shared_ptr<ExportServices> all = sl.get<ExportServices>();
            return partOf(all, *all->table);
        });
    // The window's save dialog for screens that write their own files (a group's symbols CSV).
    if (!sl.isRegistered<ExportFileSaver>())
        sl.registerLazySingleton<ExportFileSaver>([&sl] {
            std::shared_ptr<ExportServices> all = sl.get<ExportServices>();
            return partOf(all, *all->saver);
        });
    if (!sl.isRegistered<FilePickerDialog>())
        sl.registerLazySingleton<FilePickerDialog>(
            []() -> std::shared_ptr<FilePickerDialog> { return std::make_shared<QtFilePickerDialog>(); });
    // ... and its own server export of the trading lists.
    if (!sl.isRegistered<AdminTradingExportLauncher>())
        sl.registerLazySingleton<AdminTradingExportLauncher>([&sl] {
            std::shared_ptr<ExportServices> all = sl.get<ExportServices>();
            return partOf(all, *all->launcher);
        });
}

} // namespace

QCoro::Task<> InjectionContainer::init(Engine& engine, QPointer<QWidget> window) {
    QPointer<Engine> guard(&engine);
    ServiceRegistry& sl = engine.registry();
    const bool isChartWindowEngine = engine.isChartWindowEngine();

    // HTTP client.
    sl.registerLazySingleton<ApiClient>([&sl] {
        auto layer = sl.get<RequestLayer>();
        return partOf(layer, layer->apiClient());
    });

    // Storage start-up must have registered the box store; without it nothing else is made.
    sl.get<HiveStorage>();

    // The engine's one "now" where the day matters, registered before any module reads it: the
    // machine's clock, unless the engine was given another before its services.
    if (!sl.isRegistered<WallClock>())
        sl.registerLazySingleton<WallClock>([] { return std::make_shared<WallClock>(); });
    registerRequestLayer(engine);
    // The engine's session seam, where features subscribe to sign-ins and sign-outs.
    if (!sl.isRegistered<SessionHub>())
        sl.registerLazySingleton<SessionHub>([] { return std::make_shared<SessionHub>(); });
    // What the person chose on the pages of this session, gone with it.
    sl.registerSessionLazySingleton<PageChoices>([] { return std::make_shared<PageChoices>(); });
    if (!sl.isRegistered<EnvironmentStore>())
        sl.registerLazySingleton<EnvironmentStore>(
            [&sl] { return std::make_shared<HiveEnvironmentStore>(sl.get<HiveStorage>()); });
    sl.registerLazySingleton<ChartSessionStamp>([] { return std::make_shared<ChartSessionStamp>(); });
    sl.registerLazySingleton<SessionCacheCleaner>([&sl, isChartWindowEngine] {
        SessionCacheCleanerDependencies dependencies;
        dependencies.storage = sl.get<HiveStorage>();
        dependencies.database = sl.get<DatabaseHelper>();
        dependencies.isChartWindowEngine = isChartWindowEngine;
        std::weak_ptr<ChartSessionStamp> stamp = sl.get<ChartSessionStamp>();
        dependencies.forgetChartSessionStamp = [stamp] {
            if (auto held = stamp.lock())
                held->forget();
        };
        // The per-session memory stores of this engine. (No dedicated cache box exists yet:
        // the symbol catalogue, candle and user hierarchy caches add their clears here.)
        std::weak_ptr<ApiCacheManager> replies = sl.get<ApiCacheManager>();
        dependencies.memoryStoreClears.append([replies] {
            if (auto held = replies.lock())
                held->clearAll();
        });
        // The cleaner lives in this registry: the registry outlives every call of it.
        ServiceRegistry* registry = &sl;
        dependencies.endSessionScope = [registry] { registry->endSessionScope(); };
        return std::make_shared<SessionCacheCleaner>(std::move(dependencies));
    });

    // Session trigger and notification settings (kept when registered already).
    if (!sl.isRegistered<SessionTriggerSettingsStore>()) {
        sl.registerLazySingleton<SessionTriggerSettingsStore>([&sl] {
            std::shared_ptr<RequestLayer> layer = sl.get<RequestLayer>();
            return std::make_shared<SessionTriggerSettingsStore>(sl.get<HiveStorage>(),
                                                                 [layer] { return fetchUserDetails(layer); });
        });
    }
    if (!sl.isRegistered<NotificationSettingsStore>())
        sl.registerLazySingleton<NotificationSettingsStore>(
            [&sl] { return std::make_shared<NotificationSettingsStore>(sl.get<HiveStorage>()); });

    co_await yieldToUi();
    if (!guard)
        co_return;

    // Live data connections.
    registerLiveConnections(engine, window);
    registerExports(engine, window);
    sl.registerLazySingleton<MarketDataRepository>([&sl] {
        std::shared_ptr<SocketManager> manager = sl.get<SocketManager>();
        auto repository = std::make_shared<MarketDataRepositoryImpl>(*manager);
        // The repository goes before the manager it reads.
        return std::shared_ptr<MarketDataRepository>(repository.get(), [repository, manager](MarketDataRepository*) mutable {
            repository.reset();
            manager.reset();
        });
    });
    sl.registerLazySingleton<SocketBootstrap>([&sl] {
        auto live = sl.get<LiveConnections>();
        return partOf(live, live->bootstrap());
    });

    co_await yieldToUi();
    if (!guard)
        co_return;

    std::shared_ptr<SessionCacheCleaner> cleaner = sl.get<SessionCacheCleaner>();
    registerSessionCacheClears(sl, *cleaner);
}

void InjectionContainer::registerSessionCacheClears(ServiceRegistry& registry, SessionCacheCleaner& cleaner) {
    cleaner.resetRegisteredClears();
    // The per-session caches are cleared by their features' steps in the session hub, in the
    // order `SignOutStep` gives them (the trades, net-position, deleted-trade, rejected-trade,
    // rejection-log, script-quantity, trade-margin and exchange-symbol-filter data sources, the
    // user-details data source, the view-user filter session, then, last, the trigger settings
    // store); the cleaner runs them with every clear.
    std::shared_ptr<SessionHub> hub = registry.get<SessionHub>();
    std::weak_ptr<SessionHub> weakHub = hub;
    cleaner.addRegisteredClear([weakHub] { return runSessionCacheSteps(weakHub); });

    // The engine's own steps, subscribed once however often this runs: the live session ends
    // with the account streams; the trigger settings store is the last cache. Their owner lives
    // in this registry, so they end with the engine: a sign-out begun before the engine went,
    // on a hub something else still holds, never runs a step over the registry it outlived.
    registry.unregister<SessionEngineSteps>();
    auto steps = std::make_shared<SessionEngineSteps>();
    registry.registerInstance<SessionEngineSteps>(steps);
    QObject* owner = steps.get();
    if (registry.isRegistered<SocketBootstrap>()) {
        ServiceRegistry* sl = &registry;
        hub->onSigningOut(
            owner, SignOutStep::streams, [sl] { return endLiveSession(sl); }, kLiveSessionEndLimit);
        hub->onAccountSwitched(
            owner, [sl] { return startLiveSession(sl); }, kLiveSessionEndLimit);
    }
    // A sign-in opens the session scope the sign-in's clearing began (the requests of a
    // signed-in session are dropped once it has ended); a switch of environment ends the scope
    // (what was built against the previous server goes with it).
    ServiceRegistry* scopes = &registry;
    hub->onSignedIn(owner, [scopes](const SignedInSession&) { scopes->openSessionScope(); });
    if (registry.isRegistered<ApiEnvironmentState>()) {
        std::shared_ptr<ApiEnvironmentState> environment = registry.get<ApiEnvironmentState>();
        QObject::connect(environment.get(), &ApiEnvironmentState::currentChanged, owner,
                         [scopes] { scopes->endSessionScope(); });
    }
    if (registry.isRegistered<SessionTriggerSettingsStore>()) {
        ServiceRegistry* sl = &registry;
        hub->onSigningOut(
            owner, SignOutStep::triggerSettings, [sl] { return clearTriggerSettings(sl); }, kSessionCacheStepLimit);
    }
}

} // namespace brakenvale
