#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// The administrator's trade settings, exchange groups and exchange list in the registry:
// `TradeSettingsRepository` with `GetTradeSettings`, `GetTradeSettingsSymbols` and
// `GetAllTradeSettingsSymbols`, `GroupRepository`, `ExchangeSettingsRepository` and
// `GetExchangeAllowOptions` (over the `ParentExchangeAllowSource` the users module registers).
std::unique_ptr<FeatureModule> makeTradeSettingsModule(const ModuleMount& mount);

} // namespace brakenvale
