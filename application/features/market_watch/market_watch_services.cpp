/*
 * Registers the market watch's services and builds the bloc that joins live prices with rows,
 * watchlists and the symbol catalogue. The registrations hold recipes that look their parts up
 * when an object is made, so optional services have to be registered before the first request for
 * the object that uses them. The catalogue's box, the network checks and the price connection are
 * shared by the whole engine, while the catalogue, the rows and the bloc belong to a session.
 * Objects that take their parts by reference are returned with a deleter that keeps those parts
 * until the object is gone. Reads that may outlast a session go through small coroutines that
 * start from a weak pointer and give an empty or failed answer when the target has gone. After
 * sign-in and sign-out the bloc is driven by events alone.
 */
#include "features/market_watch/market_watch_module.h"

#include "config/shell/app_bar_section.h"
#include "config/shell/shell_session.h"
#include "core/di/engine.h"
#include "core/di/service_registry.h"
#include "core/network/api_environment_state.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "core/router/navigator.h"
#include "core/session/session_hub.h"
#include "core/session/session_trigger_settings_store.h"
#include "core/socket/market_data_repository.h"
#include "core/socket/socket_manager.h"
#include "core/storage/box_file.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "core/storage/shared_box_opener.h"
#include "core/widgets/common/connectivity_state_source.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/ws_service/ws_service.h"
#include "features/exchange_settings/domain/exchange_settings_repository.h"
#include "features/market_watch/data/add_symbol_catalog_cache.h"
#include "features/market_watch/data/connectivity_repository.h"
#include "features/market_watch/data/market_rows_remote_source.h"
#include "features/market_watch/data/market_watch_local_data_source.h"
#include "features/market_watch/data/market_watch_side_sources.h"
#include "features/market_watch/domain/exchange_rules.h"
#include "features/market_watch/domain/market_watch_openers.h"
#include "features/market_watch/domain/symbol_settings_datasource.h"
#include "features/market_watch/domain/watchlist_logging.h"
#include "features/market_watch/domain/watchlist_repository.h"
#include "features/market_watch/market_watch_symbol_sources.h"
#include "features/market_watch/presentation/desktop/page/market_watch_page.h"
#include "features/market_watch/presentation/desktop/panels/market_depth_bloc.h"
#include "features/market_watch/presentation/desktop/panels/market_depth_dialog.h"
#include "features/market_watch/presentation/desktop/panels/market_depth_order_session.h"
#include "features/market_watch/presentation/desktop/panels/market_filters.h"
#include "features/market_watch/presentation/desktop/panels/market_watch_notification_dialog.h"
#include "features/market_watch/presentation/desktop/panels/symbol_info_dialog.h"
#include "features/market_watch/presentation/desktop/panels/ticker_strip.h"
#include "features/market_watch/presentation/desktop/panels/watchlist_tabs.h"
#include "features/market_watch/presentation/market_price_connection.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/market_watch_live_quote_holds.h"
#include "features/market_watch/presentation/market_watch_order_feed.h"
#include "features/market_watch/presentation/market_watch_position_quotes.h"
#include "features/market_watch/presentation/spot_index_ticker_bloc.h"
#include "features/market_watch/presentation/watchlist_bloc.h"
#include "features/market_watch/watchlists_module.h"
#include "features/order_entry/domain/order_entry_repositories.h"
#include "features/positions/domain/net_position_source.h"
#include "features/user_directory/domain/user_dialog_openers.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace brakenvale {

namespace market_watch_module {

namespace {

// The connectivity check's two host names: the environment file's, else these defaults.
ConnectivityRepositoryImpl::Options connectivityOptions(const ApiEnvironmentState* environment) {
    ConnectivityRepositoryImpl::Options options;
    options.firstHost = QStringLiteral("dns.google");
    options.secondHost = QStringLiteral("one.one.one.one");
    if (environment) {
        // The default already in the field is passed as the fallback, so each host can be
        // overridden on its own: with only the first key set, the second host stays as it was.
        options.firstHost = environment->readEnv(QStringLiteral("connectivity_check_host"), options.firstHost);
        options.secondHost =
            environment->readEnv(QStringLiteral("connectivity_check_host_fallback"), options.secondHost);
    }
    return options;
}

QCoro::Task<std::shared_ptr<BoxFile>> openSymbolCatalogBox(std::weak_ptr<HiveStorage> weak) {
    std::shared_ptr<HivePath> path; // the store itself is not held across the wait
    if (std::shared_ptr<HiveStorage> hive = weak.lock())
        path = hive->hivePath();
    auto opening = openBoxInHiveFolder(path, QLatin1String(AddSymbolCatalogCache::kBoxName));
    Result<std::shared_ptr<BoxFile>> box = co_await opening;
    // A failed open is logged here and becomes a null box, so the opener's callers see a missing
    // box and not the failure itself.
    if (box.isFailure()) {
        watchlistLog(QStringLiteral("AddSymbolCatalogCache open failed: ") + box.failure().message());
        co_return std::shared_ptr<BoxFile>();
    }
    co_return std::shared_ptr<BoxFile>(box.value());
}

// A use case of the market rows; it keeps the repository it calls alive.
template <class UseCase>
void registerMarketRowsUseCase(ServiceRegistry& registry) {
    // The recipe is stored in the registry it points to, so the pointer is good whenever the
    // recipe runs.
    ServiceRegistry* sl = &registry;
    registry.registerLazySingleton<UseCase>([sl] {
        std::shared_ptr<MarketWatchRepository> repository = sl->get<MarketWatchRepository>();
        auto useCase = std::make_shared<UseCase>(*repository);
        // The use case refers to the repository by reference, so the returned pointer carries both
        // in its deleter. The order matters: the use case is released first and the repository
        // second, otherwise the use case could outlive what it refers to. The lambda is mutable
        // because it resets its own captures.
        return std::shared_ptr<UseCase>(useCase.get(), [useCase, repository](UseCase*) mutable {
            useCase.reset();
            repository.reset();
        });
    });
}

// The symbol catalogue's box of the main engine, which the catalogues of every session share.
class SymbolCatalogBox final : public SharedBoxOpener {
public:
    using SharedBoxOpener::SharedBoxOpener;
};

QCoro::Task<std::shared_ptr<BoxFile>> openSharedBox(std::weak_ptr<SymbolCatalogBox> weak) {
    // The strong pointer lives in the coroutine's frame, so the opener stays alive until the box
    // has arrived, even if its other owners let go during the wait.
    std::shared_ptr<SymbolCatalogBox> box = weak.lock();
    if (!box)
        co_return std::shared_ptr<BoxFile>();
    auto opening = box->box();
    co_return co_await opening;
}

// What a read of an ended session gives: its replies are dropped too.
Failure endedSessionRead() {
    return Failure(FailureKind::server, QStringLiteral("Request was cancelled."));
}

// One page of the market rows through the session's use case, held while the read is out.
QCoro::Task<Result<MarketRowsPage>> readMarketRows(std::weak_ptr<GetMarketItems> weak, GetMarketItemsParams params) {
    // Locked once, before the wait. The frame then holds the use case, and through its deleter the
    // repository, until the reply is in. If the session's scope has already let go, the read ends
    // at once with a failure and no request is sent.
    std::shared_ptr<GetMarketItems> getItems = weak.lock();
    if (!getItems)
        co_return Result<MarketRowsPage>(endedSessionRead());
    auto reading = (*getItems)(std::move(params));
    co_return co_await reading;
}

// Works as readMarketRows does: a delete that begins after the session's use case has gone reports
// a failure, while one already under way keeps the use case until it finishes.
QCoro::Task<Result<bool>> deleteMarketRow(std::weak_ptr<DeleteMarketItem> weak, QString rowId) {
    std::shared_ptr<DeleteMarketItem> deleteItem = weak.lock();
    if (!deleteItem)
        co_return Result<bool>(endedSessionRead());
    auto deleting = (*deleteItem)(DeleteMarketItemParams{rowId});
    co_return co_await deleting;
}

// A catalogue that has gone gives an empty index, which the caller cannot tell from a catalogue
// without images.
QCoro::Task<QHash<QString, QString>> readSymbolCatalogImages(std::weak_ptr<AddSymbolCatalogCache> weak) {
    std::shared_ptr<AddSymbolCatalogCache> catalog = weak.lock();
    if (!catalog)
        co_return QHash<QString, QString>{};
    auto reading = catalog->loadImageUrlIndex();
    co_return co_await reading;
}

// The weak pointer is taken by value, so the coroutine's frame has its own copy and does not
// depend on the sign-out step that called it. With no catalogue left it finishes without doing
// anything.
QCoro::Task<> clearSymbolCatalog(std::weak_ptr<AddSymbolCatalogCache> weak) {
    std::shared_ptr<AddSymbolCatalogCache> catalog = weak.lock();
    if (!catalog)
        co_return;
    auto clearing = catalog->clear();
    co_await clearing;
}

} // namespace

void registerRowServices(ServiceRegistry& registry, bool isChartWindowEngine) {
    // The symbol catalogue: the session's, over a box of the main engine (the engine's, opened
    // once); a window engine keeps it in memory only.
    if (!registry.isRegistered<AddSymbolCatalogCache>()) {
        ServiceRegistry* sl = &registry;
        // The box has a check of its own because it is the engine's and the catalogue is the
        // session's: when a later session registers its catalogue, the box can still be there from
        // before and must be kept.
        if (!isChartWindowEngine && registry.isRegistered<HiveStorage>() && !registry.isRegistered<SymbolCatalogBox>())
            registry.registerApplicationLazySingleton<SymbolCatalogBox>([sl] {
                std::weak_ptr<HiveStorage> weak = sl->get<HiveStorage>();
                return std::make_shared<SymbolCatalogBox>([weak] { return openSymbolCatalogBox(weak); });
            });
        // Whether there is a box is decided when the catalogue is made. In a window engine no box
        // is registered here, the opener stays empty, and the catalogue is built without a store.
        registry.registerLazySingleton<AddSymbolCatalogCache>([sl] {
            AddSymbolCatalogCache::BoxOpener opener;
            if (sl->isRegistered<SymbolCatalogBox>()) {
                std::weak_ptr<SymbolCatalogBox> box = sl->get<SymbolCatalogBox>();
                opener = [box] { return openSharedBox(box); };
            }
            return std::make_shared<AddSymbolCatalogCache>(opener);
        });
    }
    // The repository and its three use cases are registered together or not at all, so finding the
    // repository is taken to mean that the use cases are there too. Without a request layer none
    // of them exists.
    if (!registry.isRegistered<RequestLayer>() || registry.isRegistered<MarketWatchRepository>())
        return;
    ServiceRegistry* sl = &registry;
    registry.registerLazySingleton<MarketWatchRepository>(
        [sl] { return makeOverLayer<MarketWatchRepository, MarketWatchLocalDataSourceImpl>(sl->get<RequestLayer>()); });
    registerMarketRowsUseCase<GetMarketItems>(registry);
    registerMarketRowsUseCase<AddMarketItem>(registry);
    registerMarketRowsUseCase<DeleteMarketItem>(registry);
}

void subscribeRowServicesSession(ServiceRegistry& registry, SessionHub& hub, QObject* owner) {
    if (!registry.isRegistered<AddSymbolCatalogCache>())
        return;
    // The step looks the catalogue up when it runs and not when it is subscribed, so it clears the
    // one registered at that sign-out.
    ServiceRegistry* sl = &registry;
    // Made here when it was not yet: its box may still hold an earlier run's catalogue.
    SessionHub::Step clear = [sl] {
        std::weak_ptr<AddSymbolCatalogCache> catalog = sl->get<AddSymbolCatalogCache>();
        return clearSymbolCatalog(catalog);
    };
    // The owner is passed with the step, so the caller decides whose subscription this is. The
    // step returns its task to the hub and does not let the clearing run on unobserved.
    hub.onSigningOut(owner, SignOutStep::symbolCatalogCache, std::move(clear));
}

void registerSideServices(ServiceRegistry& registry) {
    // The machine's network, the engine's.
    if (!registry.isRegistered<NetworkKindsSource>())
        registry.registerApplicationLazySingleton<NetworkKindsSource>(
            [] { return std::make_shared<QtNetworkKindsSource>(); });
    if (!registry.isRegistered<ConnectivityRepository>()) {
        // The repository takes the network source by reference, so its deleter holds that source
        // until the repository is deleted. The environment is needed only while the options are
        // read: the host names are fixed when the repository is made, and a later change of the
        // environment does not reach it.
        registry.registerApplicationLazySingleton<ConnectivityRepository>([&registry] {
            std::shared_ptr<NetworkKindsSource> kinds = registry.get<NetworkKindsSource>();
            std::shared_ptr<ApiEnvironmentState> environment;
            if (registry.isRegistered<ApiEnvironmentState>())
                environment = registry.get<ApiEnvironmentState>();
            auto* repository = new ConnectivityRepositoryImpl(*kinds, connectivityOptions(environment.get()));
            return std::shared_ptr<ConnectivityRepository>(repository,
                                                           [kinds](ConnectivityRepository* r) { delete r; });
        });
    }
    // One per ticker strip.
    registry.registerFactory<SpotIndexTickerBloc>([&registry] {
        std::shared_ptr<RequestLayer> layer = registry.get<RequestLayer>();
        auto* bloc =
            new SpotIndexTickerBloc([layer] { return fetchSpotIndexSelection(layer->apiType(), layer->api()); });
        // The fetch callback and the deleter each share the layer, so a strip's bloc can be
        // destroyed after the registry has let go of the layer.
        return std::shared_ptr<SpotIndexTickerBloc>(bloc, [layer](SpotIndexTickerBloc* b) { delete b; });
    });
}

void registerServices(ServiceRegistry& registry, bool isChartWindowEngine) {
    // The engine's one price connection; each session's holder subscribes through it.
    if (!registry.isRegistered<MarketPriceConnection>()) {
        registry.registerApplicationLazySingleton<MarketPriceConnection>([&registry] {
            std::shared_ptr<WSService> market = registry.get<WSService>(QStringLiteral("market"));
            auto* connection = new WsMarketPriceConnection(*market);
            // The connection goes before the live connection it wraps.
            return std::shared_ptr<MarketPriceConnection>(connection, [market](MarketPriceConnection* c) { delete c; });
        });
    }
    // The connection, the market data and the storage are asked for without a check and have to be
    // registered before the bloc is first requested. The settings source, the watchlists and the
    // catalogue are optional, and each is looked for first.
    registry.registerLazySingleton<MarketWatchBloc>([&registry, isChartWindowEngine] {
        std::shared_ptr<MarketPriceConnection> connection = registry.get<MarketPriceConnection>();
        std::shared_ptr<MarketDataRepository> marketData = registry.get<MarketDataRepository>();
        std::shared_ptr<HiveStorage> storage = registry.get<HiveStorage>();
        std::shared_ptr<SymbolSettingsDatasource> settings;
        if (registry.isRegistered<SymbolSettingsDatasource>())
            settings = registry.get<SymbolSettingsDatasource>();
        MarketWatchBloc::Options options;
        options.isChartWindowEngine = isChartWindowEngine;
        std::weak_ptr<HiveStorage> weakStorage = storage;
        // Read from the storage at each call, so the bloc sees a sign-in or sign-out made after it
        // was built. A missing storage or a missing value counts as not signed in.
        options.hasActiveAuthSession = [weakStorage] {
            const std::shared_ptr<HiveStorage> hive = weakStorage.lock();
            return hive && hive->read<bool>(QStringLiteral("brakenvale_is_logged_in")).value_or(false);
        };
        // Gives no role when the storage has gone, the same answer as a stored session without a
        // role.
        options.sessionRole = [weakStorage]() -> std::optional<QString> {
            const std::shared_ptr<HiveStorage> hive = weakStorage.lock();
            return hive ? readExchangeRuleSession(hive.get()).role : std::nullopt;
        };
        // The bloc receives references and a raw settings pointer. They stay valid because the
        // deleter at the end of this recipe captures the shared pointers behind them, so a new
        // part passed here by reference or raw pointer has to be added to that capture list as
        // well.
        auto* bloc = new MarketWatchBloc(*connection, *marketData, settings.get(), std::move(options));
        // The rows and tabs come from the server and the local store when both are there (an
        // engine without them streams quotes only).
        std::shared_ptr<MarketWatchWatchlists> watchlists;
        std::shared_ptr<RequestLayer> layer;
        // All three are needed together. If one is missing, no row sources are attached, and
        // onSignedIn takes its prices-only branch.
        if (registry.isRegistered<RequestLayer>() && registry.isRegistered<DatabaseHelper>() &&
            registry.isRegistered<WatchlistRepository>()) {
            layer = registry.get<RequestLayer>();
            watchlists = attachWatchlists(registry, *bloc, bloc);
            // The sources below keep this raw pointer inside the bloc. It stays valid because the
            // bloc's deleter holds the layer and releases it after the bloc is deleted.
            RequestLayer* requests = layer.get();
            MarketWatchBloc::RowSources sources;
            if (registry.isRegistered<GetMarketItems>()) {
                // Held weakly: the session's scope owns them, and a read the holder left running
                // when its session ended (a census between two pages) keeps nothing of it.
                std::weak_ptr<GetMarketItems> getItems = registry.get<GetMarketItems>();
                std::weak_ptr<DeleteMarketItem> deleteItem = registry.get<DeleteMarketItem>();
                // An empty exchange id leaves the parameter unset, so it is not sent on as an
                // empty filter. For page 2 with the flag true and no exchange, the parameters hold
                // page 2 and the flag, and exchangeId keeps its default.
                sources.pages = [getItems](int page, std::optional<bool> flag, QString exchangeId) {
                    GetMarketItemsParams params;
                    params.pageNumber = page;
                    params.showInWatchlist = flag;
                    if (!exchangeId.isEmpty())
                        params.exchangeId = exchangeId;
                    return readMarketRows(getItems, std::move(params));
                };
                sources.deleteRow = [deleteItem](QString rowId) {
                    return deleteMarketRow(deleteItem, std::move(rowId));
                };
            } else {
                // Without the use cases the pages are fetched straight from the layer with the
                // same arguments. No row deletion is set up in this branch.
                sources.pages = [requests](int page, std::optional<bool> flag, QString exchangeId) {
                    return fetchMarketRowsPage(requests->apiType(), requests->api(), page, flag, std::move(exchangeId));
                };
            }
            // A search asks for page 1 only and gives no watchlist flag, so matches beyond the
            // first page are not read here. It goes to the layer directly even when the use cases
            // are registered.
            sources.searchSymbols = [requests](QString exchangeId, QString search) {
                return fetchMarketRowsPage(requests->apiType(), requests->api(), 1, std::nullopt, std::move(exchangeId),
                                           std::move(search));
            };
            if (registry.isRegistered<AddSymbolCatalogCache>()) {
                std::weak_ptr<AddSymbolCatalogCache> catalog = registry.get<AddSymbolCatalogCache>();
                // This lambda is not a coroutine itself; it passes the weak pointer by value to
                // one. A coroutine lambda would read its captures from the closure object after a
                // wait, and the closure might have been destroyed by then.
                sources.loadImageIndex = [catalog]() -> QCoro::Task<QHash<QString, QString>> {
                    return readSymbolCatalogImages(catalog);
                };
                sources.rememberImages = [catalog](QHash<QString, QString> urls) {
                    // The catalogue is optional to the bloc: once it has gone the image addresses
                    // are dropped and the rows are not affected.
                    if (std::shared_ptr<AddSymbolCatalogCache> held = catalog.lock()) {
                        auto remembering = held->rememberImageUrls(std::move(urls)); // runs on by itself
                        Q_UNUSED(remembering);
                    }
                };
                sources.catalogSymbols = catalogSymbolsSource(catalog);
                sources.exchangesLoaded = [catalog](const QList<TradeSetting>& exchanges) {
                    if (std::shared_ptr<AddSymbolCatalogCache> held = catalog.lock()) {
                        auto saving = held->saveExchanges(exchanges); // runs on by itself
                        Q_UNUSED(saving);
                    }
                };
            }
            sources.exchanges = [requests](int page) {
                return fetchTradeExchangePage(requests->apiType(), requests->api(), page);
            };
            sources.binarySymbols = binarySymbolsSource(registry);
            // Both are raw pointers into the watchlist parts, which the bloc's deleter keeps until
            // the bloc has been deleted.
            sources.persistence = watchlists->persistence.get();
            sources.sync = watchlists->sync.get();
            // The sources are moved into the bloc, so they have to be complete here; a callback
            // set on the local object afterwards would not reach it.
            bloc->attachRowSources(std::move(sources));
            // The exchange filter and the exchanges' symbols are the exchanges and symbols as read:
            // a write of them on the exchange or symbol settings pages has the holder drop the
            // symbols it keeps and read the exchanges again, and the catalogue read its lists
            // again however fresh they are.
            std::weak_ptr<AddSymbolCatalogCache> catalog;
            if (registry.isRegistered<AddSymbolCatalogCache>())
                catalog = registry.get<AddSymbolCatalogCache>();
            // One callback serves both kinds of write. The catalogue is marked first, so the
            // marking has begun before the bloc is asked to read the exchanges again. The two
            // halves are independent: if the catalogue has gone the bloc still refreshes, and if
            // the bloc has gone the lists are still marked. Neither is kept alive by the callback.
            const auto readAgain = [held = QPointer<MarketWatchBloc>(bloc), catalog] {
                if (std::shared_ptr<AddSymbolCatalogCache> kept = catalog.lock()) {
                    auto marking = kept->markSymbolsStale(); // runs on by itself
                    Q_UNUSED(marking);
                }
                if (held)
                    held->add(RefreshTradeExchangesEvent{});
            };
            // The repository is borrowed for this one call and is not among the parts the bloc's
            // deleter holds, unlike the settings source below.
            if (registry.isRegistered<exchange_settings::ExchangeSettingsRepository>())
                registry.get<exchange_settings::ExchangeSettingsRepository>()->watchWrites(bloc, readAgain);
            if (settings)
                settings->watchWrites(bloc, readAgain);
        }
        // The holder keeps what it was built from for its life; its watchlist parts go after it.
        return std::shared_ptr<MarketWatchBloc>(
            bloc, [connection, marketData, storage, settings, watchlists, layer](MarketWatchBloc* b) { delete b; });
    });
}

void onSignedIn(MarketWatchBloc& bloc) {
    // Exactly one of the two events is sent. With row sources the reload brings the prices up
    // itself, after the rows; without them there is nothing to load, and the connection is started
    // directly.
    if (bloc.hasRowSources())
        bloc.add(ReloadMarketWatchForAccountSwitchEvent{}); // loads, then starts the prices
    else
        bloc.add(StartWebSocketConnectionEvent{false});
}

// Sent whether or not row sources were attached. The bloc is only told to reset and is not
// destroyed here; its owner decides when it goes.
void onSignedOut(MarketWatchBloc& bloc) {
    bloc.add(ResetMarketWatchSessionEvent{});
}

} // namespace market_watch_module

} // namespace brakenvale
