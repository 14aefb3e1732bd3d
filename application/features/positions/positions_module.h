#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// Net positions: the positions client in the registry and the "/net-position" page.
std::unique_ptr<FeatureModule> makePositionsModule(const ModuleMount& mount);

} // namespace brakenvale
