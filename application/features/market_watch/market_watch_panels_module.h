#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

class ServiceRegistry;

namespace market_watch_panels_module {

// The order ticket's view of the engine's one market depth session (OrderDepthSession, over the
// MarketDepthBloc the market watch's services registered) and one notifications state holder
// per dialog (MarketWatchNotificationBloc, over the RequestLayer). Nothing is registered twice.
void registerServices(ServiceRegistry& registry);

} // namespace market_watch_panels_module

// The panels' plug: the services above; at sign-out the depth session ends; the announcement
// popups listen to the session's live feed over the window.
std::unique_ptr<FeatureModule> makeMarketWatchPanelsModule(const ModuleMount& mount);

} // namespace brakenvale
