#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// The orders client of the order-based books: registered once per engine over its request layer.
std::unique_ptr<FeatureModule> makeOrdersModule(const ModuleMount& mount);

} // namespace brakenvale
