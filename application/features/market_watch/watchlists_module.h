#pragma once

#include <memory>

class QObject;

namespace brakenvale {

class MarketWatchBloc;
class MarketWatchPersistence;
class PersonalWatchlistSync;
class ServiceRegistry;
class SessionHub;
class WatchlistTabSwitch;

namespace market_watch_module {

// Registers, as lazy singletons of the engine: the watchlist REST client
// (WatchlistRemoteDataSource, over the RequestLayer), the tabs' local rows
// (WatchlistItemsLocalDataSource, over the DatabaseHelper and the HiveStorage), the
// WatchlistRepository over both, and the tab strip's WatchlistBloc.
void registerWatchlistServices(ServiceRegistry& registry);

// What one market watch holder keeps of its watchlists: the persistence, the personal
// watchlist sync and the tab switch (which the holder handles SelectWatchlistFilterEvent with).
struct MarketWatchWatchlists {
    std::shared_ptr<MarketWatchPersistence> persistence{};
    std::shared_ptr<PersonalWatchlistSync> sync{};
    std::shared_ptr<WatchlistTabSwitch> tabSwitch{};
};

// Builds the parts for `bloc`, attaches the tab switch to it and, when a SessionHub is
// registered, subscribes the session-end step (flush, then reset) with `owner`. Whoever owns the
// holder keeps the returned parts at least as long as the holder and as `owner`.
std::shared_ptr<MarketWatchWatchlists> attachWatchlists(ServiceRegistry& registry, MarketWatchBloc& bloc,
                                                        QObject* owner);

} // namespace market_watch_module

} // namespace brakenvale
