#pragma once

#include "core/modules/feature_module.h"

#include <memory>

namespace brakenvale {

// Settlement: the root masters' settlement summaries in the registry.
std::unique_ptr<FeatureModule> makeSettlementModule(const ModuleMount& mount);

} // namespace brakenvale
