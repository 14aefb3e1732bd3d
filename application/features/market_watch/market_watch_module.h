#pragma once

namespace brakenvale {

class MarketWatchBloc;
class ServiceRegistry;

namespace market_watch_module {

// Registers the market watch state holder as a factory (one instance per UI engine: the root
// view of each window asks once). It needs, from the registry: a MarketPriceConnection (the
// engine's market WSService wrapped in WsMarketPriceConnection), the MarketDataRepository, the
// HiveStorage (the signed-in flag) and, when registered, a SymbolSettingsDatasource.
void registerServices(ServiceRegistry& registry, bool isChartWindowEngine);

// Session handlers for the session hub: at sign-in the price connection starts; at sign-out the
// session reset ends subscriptions, timers and quotes.
void onSignedIn(MarketWatchBloc& bloc);
void onSignedOut(MarketWatchBloc& bloc);

} // namespace market_watch_module

} // namespace brakenvale
