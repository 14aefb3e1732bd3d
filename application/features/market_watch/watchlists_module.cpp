/*
 * Wires the watchlist feature together: one function registers the data sources, repository and
 * tab bloc as lazy singletons, the other builds the persistence, sync and tab switch around an
 * existing market watch bloc. The objects take their dependencies as plain references, so custom
 * deleters hold the owning pointers and fix the order of destruction. The attached parts reach the
 * bloc through a guarded pointer and the session through weak ones, so they keep neither alive.
 * The repository and the database must be registered before the parts are attached.
 */
#include "features/market_watch/watchlists_module.h"

#include "core/di/service_registry.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "core/session/session_hub.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_storage.h"
#include "features/market_watch/data/watchlist_items_local_data_source.h"
#include "features/market_watch/data/watchlist_remote_data_source.h"
#include "features/market_watch/data/watchlist_repository_impl.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/market_watch_persistence.h"
#include "features/market_watch/presentation/market_watch_session_steps.h"
#include "features/market_watch/presentation/personal_watchlist_sync.h"
#include "features/market_watch/presentation/watchlist_bloc.h"
#include "features/market_watch/presentation/watchlist_tab_switch.h"

#include <QPointer>

namespace brakenvale::market_watch_module {

// The factories keep a raw pointer to the registry and resolve their dependencies when first
// asked, so the order of registration here is free but the registry must outlive them.
void registerWatchlistServices(ServiceRegistry& registry) {
    ServiceRegistry* sl = &registry;
    registry.registerLazySingleton<WatchlistRemoteDataSource>([sl] {
        return makeOverLayer<WatchlistRemoteDataSource, WatchlistRemoteDataSourceImpl>(sl->get<RequestLayer>());
    });
    registry.registerLazySingleton<WatchlistItemsLocalDataSource>([sl] {
        std::shared_ptr<DatabaseHelper> database = sl->get<DatabaseHelper>();
        // Key-value storage is optional; without it the data source is built with a null box.
        std::shared_ptr<HiveStorage> box = sl->isRegistered<HiveStorage>() ? sl->get<HiveStorage>() : nullptr;
        auto local = std::make_shared<WatchlistItemsLocalDataSourceImpl>(*database, box.get());
        // The returned pointer is a second owner whose deleter holds the real one. Resetting
        // `local` inside the deleter destroys the data source before the captured database and box
        // are released; the order in which captures themselves are destroyed is not something to
        // rely on.
        return std::shared_ptr<WatchlistItemsLocalDataSource>(
            local.get(), [local, database, box](WatchlistItemsLocalDataSource*) mutable { local.reset(); });
    });
    registry.registerLazySingleton<WatchlistRepository>([sl] {
        std::shared_ptr<WatchlistRemoteDataSource> remote = sl->get<WatchlistRemoteDataSource>();
        std::shared_ptr<WatchlistItemsLocalDataSource> local = sl->get<WatchlistItemsLocalDataSource>();
        auto repository = std::make_shared<WatchlistRepositoryImpl>(*remote, *local);
        // Same arrangement: the repository goes first, then its hold on the two sources it refers
        // to.
        return std::shared_ptr<WatchlistRepository>(
            repository.get(), [repository, remote, local](WatchlistRepository*) mutable { repository.reset(); });
    });
    registry.registerLazySingleton<WatchlistBloc>([sl] {
        std::shared_ptr<WatchlistRepository> repository = sl->get<WatchlistRepository>();
        auto bloc = std::make_shared<WatchlistBloc>(*repository);
        return std::shared_ptr<WatchlistBloc>(bloc.get(), [bloc, repository](WatchlistBloc*) mutable { bloc.reset(); });
    });
}

// The hub, the request layer and the storage box may be absent. Without a hub no session-end
// subscription is made, so resets must then come from elsewhere.
std::shared_ptr<MarketWatchWatchlists> attachWatchlists(ServiceRegistry& registry, MarketWatchBloc& bloc,
                                                        QObject* owner) {
    std::shared_ptr<WatchlistRepository> repository = registry.get<WatchlistRepository>();
    std::shared_ptr<DatabaseHelper> database = registry.get<DatabaseHelper>();
    std::shared_ptr<HiveStorage> box = registry.isRegistered<HiveStorage>() ? registry.get<HiveStorage>() : nullptr;
    std::shared_ptr<SessionHub> hub = registry.isRegistered<SessionHub>() ? registry.get<SessionHub>() : nullptr;
    std::shared_ptr<RequestLayer> layer =
        registry.isRegistered<RequestLayer>() ? registry.get<RequestLayer>() : nullptr;

    // Becomes null when the bloc is destroyed, which each callback below tests before using it.
    QPointer<MarketWatchBloc> holder(&bloc);
    const auto loadedState = [holder]() -> const MarketWatchData* {
        return holder ? loadedStateOf(holder->state()) : nullptr;
    };
    MarketWatchPersistence::Session session;
    session.loadedState = loadedState;
    // Weak pointers keep the session callback from prolonging the life of the hub or layer; one
    // that is absent or gone counts as not ending.
    std::weak_ptr<SessionHub> weakHub = hub;
    std::weak_ptr<RequestLayer> weakLayer = layer;
    session.sessionEnding = [weakHub, weakLayer] {
        const std::shared_ptr<SessionHub> h = weakHub.lock();
        const std::shared_ptr<RequestLayer> l = weakLayer.lock();
        return (h && h->signingOut()) || (l && l->authHandler().sessionEndRunning());
    };

    // The parts keep what they were built from for their life.
    auto parts = std::make_shared<MarketWatchWatchlists>();
    // Bundles the owners of what the persistence refers to, so its deleter can release them after
    // the persistence itself.
    auto keep = std::make_shared<std::tuple<std::shared_ptr<WatchlistRepository>, std::shared_ptr<DatabaseHelper>,
                                            std::shared_ptr<HiveStorage>>>(repository, database, box);
    auto persistence = std::make_shared<MarketWatchPersistence>(*database, box.get(), *repository, std::move(session));
    parts->persistence = std::shared_ptr<MarketWatchPersistence>(
        persistence.get(), [persistence, keep](MarketWatchPersistence*) mutable { persistence.reset(); });

    PersonalWatchlistSync::Hooks syncHooks;
    syncHooks.loadedState = loadedState;
    syncHooks.deletedRowKeys = [holder] { return holder ? holder->deletedRowKeys() : QSet<QString>{}; };
    parts->sync = std::make_shared<PersonalWatchlistSync>(*repository, *parts->persistence, std::move(syncHooks));

    WatchlistTabSwitch::Hooks switchHooks;
    // Only the ticker hook is set here; the remaining hooks stay empty for the bloc to supply when
    // the switch is attached.
    switchHooks.pushTickerSubscription = [holder](const QStringList& symbols) {
        if (holder)
            holder->add(SubscribeSymbolsForLiveQuotesEvent{symbols});
    };
    // The switch stores references to the persistence and the repository, so both must stay alive
    // as long as it does.
    parts->tabSwitch = std::make_shared<WatchlistTabSwitch>(*parts->persistence, *repository, std::move(switchHooks));
    bloc.attachWatchlistTabSwitch(parts->tabSwitch);

    if (hub) {
        // The callback captures the switch as a raw pointer and does not own it, so the switch
        // must live for as long as the callback can run with the bloc alive.
        WatchlistTabSwitch* tabSwitch = parts->tabSwitch.get();
        subscribeMarketWatchSessionEnd(*hub, owner, *parts->persistence, parts->sync.get(), [holder, tabSwitch] {
            if (!holder)
                return;
            // The generations move before the reset event is queued, so a refresh that resumes in
            // between already fails its check and cannot write the old session's rows.
            tabSwitch->bumpGenerations();
            holder->add(ResetMarketWatchSessionEvent{});
        });
    }
    return parts;
}

} // namespace brakenvale::market_watch_module
