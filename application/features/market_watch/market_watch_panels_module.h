#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

class ServiceRegistry;

namespace market_watch_panels_module {

// The engine's one market depth session (MarketDepthBloc, over the registered
// MarketPriceConnection), the order ticket's view of it (OrderDepthSession) and one
// notifications state holder per dialog (MarketWatchNotificationBloc, over the RequestLayer).
// Nothing is registered twice.
void registerServices(ServiceRegistry& registry);

} // namespace market_watch_panels_module

// The panels' plug: the services above; at sign-out the depth session ends; the announcement
// popups listen to the session's live feed over the window.
std::unique_ptr<FeatureModule> makeMarketWatchPanelsModule(const ModuleMount& mount);

} // namespace brakenvale
