#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// The trades book's page "/trades" over the orders client, the account stream's trades slot,
// the trigger settings' delete and reject rules and the window's exports.
std::unique_ptr<FeatureModule> makeTradesModule(const ModuleMount& mount);

} // namespace brakenvale
