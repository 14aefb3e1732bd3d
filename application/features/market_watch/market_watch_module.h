#pragma once

#include "core/modules/feature_module.h"

#include <QObject>

namespace brakenvale {

class MarketWatchBloc;
class ServiceRegistry;
class SessionHub;

namespace market_watch_module {

// Registers the engine's market watch state holder (one per UI engine) and, unless one is
// registered already, its price connection over the engine's "market" live connection. It needs,
// from the registry: the "market" WSService (or a registered MarketPriceConnection), the
// MarketDataRepository, the HiveStorage (the signed-in flag) and, when registered, a
// SymbolSettingsDatasource.
void registerServices(ServiceRegistry& registry, bool isChartWindowEngine);

// The market rows source with its use cases (with a request layer) and the engine's symbol
// catalogue (a box of the main engine, memory only in a window engine).
void registerRowServices(ServiceRegistry& registry, bool isChartWindowEngine);
// The symbol catalogue is emptied with the session's caches.
void subscribeRowServicesSession(ServiceRegistry& registry, SessionHub& hub, QObject* owner);

// The services beside the market watch: the connectivity repository (its two host names from
// the environment file's "connectivity_check_host" and "connectivity_check_host_fallback") and
// the spot-index ticker's state holder (one per strip).
void registerSideServices(ServiceRegistry& registry);

// Session handlers for the session hub: at sign-in the price connection starts; at sign-out the
// session reset ends subscriptions, timers and quotes.
void onSignedIn(MarketWatchBloc& bloc);
void onSignedOut(MarketWatchBloc& bloc);

} // namespace market_watch_module

// The market watch state as a feature module of the main window: its services, and its steps at
// sign-in (the price connection starts) and sign-out (with the streams: the session reset).
std::unique_ptr<FeatureModule> makeMarketWatchModule(const ModuleMount& mount);

} // namespace brakenvale
