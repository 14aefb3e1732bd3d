#include "features/market_watch/market_watch_module.h"

#include "core/di/engine.h"
#include "core/di/service_registry.h"
#include "core/network/api_environment_state.h"
#include "core/network/request_layer.h"
#include "core/session/session_hub.h"
#include "core/socket/market_data_repository.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_storage.h"
#include "core/ws_service/ws_service.h"
#include "features/market_watch/data/connectivity_repository.h"
#include "features/market_watch/data/market_rows_remote_source.h"
#include "features/market_watch/data/market_watch_side_sources.h"
#include "features/market_watch/domain/watchlist_repository.h"
#include "features/market_watch/presentation/market_price_connection.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/market_watch_live_quote_holds.h"
#include "features/market_watch/presentation/market_watch_order_feed.h"
#include "features/market_watch/presentation/market_watch_position_quotes.h"
#include "features/market_watch/presentation/spot_index_ticker_bloc.h"
#include "features/market_watch/presentation/watchlist_bloc.h"
#include "features/market_watch/watchlists_module.h"

#include <QObject>

#include <memory>

namespace brakenvale {

namespace market_watch_module {

namespace {

// The connectivity check's two host names: the environment file's, else these defaults.
ConnectivityRepositoryImpl::Options connectivityOptions(const ApiEnvironmentState* environment) {
    ConnectivityRepositoryImpl::Options options;
    options.firstHost = QStringLiteral("dns.google");
    options.secondHost = QStringLiteral("one.one.one.one");
    if (environment) {
        options.firstHost = environment->readEnv(QStringLiteral("connectivity_check_host"), options.firstHost);
        options.secondHost =
            environment->readEnv(QStringLiteral("connectivity_check_host_fallback"), options.secondHost);
    }
    return options;
}

} // namespace

void registerSideServices(ServiceRegistry& registry) {
    if (!registry.isRegistered<NetworkKindsSource>())
        registry.registerLazySingleton<NetworkKindsSource>([] { return std::make_shared<QtNetworkKindsSource>(); });
    if (!registry.isRegistered<ConnectivityRepository>()) {
        registry.registerLazySingleton<ConnectivityRepository>([&registry] {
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
        return std::shared_ptr<SpotIndexTickerBloc>(bloc, [layer](SpotIndexTickerBloc* b) { delete b; });
    });
}

void registerServices(ServiceRegistry& registry, bool isChartWindowEngine) {
    if (!registry.isRegistered<MarketPriceConnection>()) {
        registry.registerLazySingleton<MarketPriceConnection>([&registry] {
            std::shared_ptr<WSService> market = registry.get<WSService>(QStringLiteral("market"));
            auto* connection = new WsMarketPriceConnection(*market);
            // The connection goes before the live connection it wraps.
            return std::shared_ptr<MarketPriceConnection>(connection, [market](MarketPriceConnection* c) { delete c; });
        });
    }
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
        options.hasActiveAuthSession = [weakStorage] {
            const std::shared_ptr<HiveStorage> hive = weakStorage.lock();
            return hive && hive->read<bool>(QStringLiteral("brakenvale_is_logged_in")).value_or(false);
        };
        auto* bloc = new MarketWatchBloc(*connection, *marketData, settings.get(), std::move(options));
        // The rows and tabs come from the server and the local store when both are there (an
        // engine without them streams quotes only).
        std::shared_ptr<MarketWatchWatchlists> watchlists;
        std::shared_ptr<RequestLayer> layer;
        if (registry.isRegistered<RequestLayer>() && registry.isRegistered<DatabaseHelper>() &&
            registry.isRegistered<WatchlistRepository>()) {
            layer = registry.get<RequestLayer>();
            watchlists = attachWatchlists(registry, *bloc, bloc);
            RequestLayer* requests = layer.get();
            MarketWatchBloc::RowSources sources;
            sources.pages = [requests](int page, std::optional<bool> flag, QString exchangeId) {
                return fetchMarketRowsPage(requests->apiType(), requests->api(), page, flag, std::move(exchangeId));
            };
            sources.exchanges = [requests](int page) {
                return fetchTradeExchangePage(requests->apiType(), requests->api(), page);
            };
            sources.persistence = watchlists->persistence.get();
            sources.sync = watchlists->sync.get();
            bloc->attachRowSources(std::move(sources));
        }
        // The holder keeps what it was built from for its life; its watchlist parts go after it.
        return std::shared_ptr<MarketWatchBloc>(
            bloc, [connection, marketData, storage, settings, watchlists, layer](MarketWatchBloc* b) { delete b; });
    });
}

void onSignedIn(MarketWatchBloc& bloc) {
    if (bloc.hasRowSources())
        bloc.add(ReloadMarketWatchForAccountSwitchEvent{}); // loads, then starts the prices
    else
        bloc.add(StartWebSocketConnectionEvent{false});
}

void onSignedOut(MarketWatchBloc& bloc) {
    bloc.add(ResetMarketWatchSessionEvent{});
}

} // namespace market_watch_module

namespace {

class MarketWatchModule final : public FeatureModule {
public:
    explicit MarketWatchModule(const ModuleMount& mount)
        : m_sl(mount.services), m_isChartWindowEngine(mount.engine.isChartWindowEngine()) {}

    void registerServices(ServiceRegistry& sl) override {
        if (sl.isRegistered<MarketWatchBloc>())
            return;
        if (!sl.isRegistered<WatchlistRepository>() && sl.isRegistered<RequestLayer>() &&
            sl.isRegistered<DatabaseHelper>())
            market_watch_module::registerWatchlistServices(sl);
        market_watch_module::registerServices(sl, m_isChartWindowEngine);
        market_watch_module::registerSideServices(sl);
        // The positions and order books price their rows with the market watch's quotes.
        if (!sl.isRegistered<PositionQuoteSource>()) {
            ServiceRegistry* registry = &sl;
            sl.registerLazySingleton<PositionQuoteSource>(
                [registry] { return std::make_shared<MarketWatchPositionQuotes>(registry->get<MarketWatchBloc>()); });
        }
        // The order ticket reads its quotes, rows and symbol records from the market watch.
        if (!sl.isRegistered<OrderMarketFeed>()) {
            ServiceRegistry* registry = &sl;
            sl.registerLazySingleton<OrderMarketFeed>(
                [registry] { return std::make_shared<MarketWatchOrderFeed>(registry->get<MarketWatchBloc>()); });
        }
        // The charts hold their symbols' quotes through the market watch's count.
        if (!sl.isRegistered<LiveQuoteHolds>()) {
            ServiceRegistry* registry = &sl;
            sl.registerLazySingleton<LiveQuoteHolds>(
                [registry] { return std::make_shared<MarketWatchLiveQuoteHolds>(registry->get<MarketWatchBloc>()); });
        }
    }

    void subscribeSession(SessionHub& hub) override {
        ServiceRegistry* sl = &m_sl;
        auto made = m_made;
        // The holder is made when a session first needs it, so a window that never signs in
        // opens no price connection.
        hub.onSignedIn(&m_owner, [sl, made](const SignedInSession&) {
            std::shared_ptr<MarketWatchBloc> bloc = sl->get<MarketWatchBloc>();
            *made = bloc;
            market_watch_module::onSignedIn(*bloc);
        });
        // With the other streams, after the signed-out state shows: subscriptions, timers and
        // quotes of the ending session go (a holder never made has none).
        // (With rows, the watchlists' session-end step flushes the All tab and resets instead.)
        hub.onSigningOut(&m_owner, SignOutStep::streams, [made] {
            std::shared_ptr<MarketWatchBloc> bloc = made->lock();
            if (bloc && !bloc->hasRowSources())
                market_watch_module::onSignedOut(*bloc);
        });
        if (m_sl.isRegistered<WatchlistBloc>()) {
            std::shared_ptr<WatchlistBloc> tabs = m_sl.get<WatchlistBloc>();
            market_watch_module::subscribeWatchlistTabsSession(hub, &m_owner, *tabs);
            // After the reset above: the signed-in user's tabs.
            std::weak_ptr<WatchlistBloc> weakTabs = tabs;
            hub.onSignedIn(&m_owner, [weakTabs](const SignedInSession&) {
                if (std::shared_ptr<WatchlistBloc> strip = weakTabs.lock())
                    strip->add(LoadWatchlistsEvent{});
            });
        }
    }

private:
    ServiceRegistry& m_sl;
    bool m_isChartWindowEngine = false;
    std::shared_ptr<std::weak_ptr<MarketWatchBloc>> m_made = std::make_shared<std::weak_ptr<MarketWatchBloc>>();
    // The subscriptions end with the module.
    QObject m_owner;
};

} // namespace

std::unique_ptr<FeatureModule> makeMarketWatchModule(const ModuleMount& mount) {
    return std::make_unique<MarketWatchModule>(mount);
}

} // namespace brakenvale
