#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

class ServiceRegistry;

namespace market_watch_panels_module {

// One notifications state holder per dialog (MarketWatchNotificationBloc, over the
// RequestLayer). The market depth session (MarketDepthBloc) and the order ticket's view of it
// (OrderDepthSession) are the market watch's services (market_watch_module), registered there
// once. Nothing is registered twice.
void registerServices(ServiceRegistry& registry);

} // namespace market_watch_panels_module

// The panels' plug: the services above; at sign-out the depth session ends; the announcement
// popups listen to the session's live feed over the window.
std::unique_ptr<FeatureModule> makeMarketWatchPanelsModule(const ModuleMount& mount);

} // namespace brakenvale
