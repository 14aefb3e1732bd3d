#pragma once

#include "core/modules/feature_module.h"

#include <memory>

namespace brakenvale {

// The deals book: the deals client in the registry and the "/deals" page.
std::unique_ptr<FeatureModule> makeDealsModule(const ModuleMount& mount);

} // namespace brakenvale
