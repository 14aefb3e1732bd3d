#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// The trading chart's services: the engine's candle cache (memory only in a chart window's
// engine), the chart history service with its symbol resolution, the price feed of the charts
// and the factory of chart state holders; the cache and the resolved symbols end with the session.
std::unique_ptr<FeatureModule> makeTradingChartModule(const ModuleMount& mount);

} // namespace brakenvale
