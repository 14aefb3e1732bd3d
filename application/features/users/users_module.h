#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// The user lists: the user repository over the request layer and its use cases in the registry.
std::unique_ptr<FeatureModule> makeUsersModule(const ModuleMount& mount);

} // namespace brakenvale
