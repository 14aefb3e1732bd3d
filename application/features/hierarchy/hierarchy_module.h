#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// The user hierarchy read and the signed-in user's scope: `GetUserHierarchy` and
// `SessionUserScope` in the registry, for every feature that picks users from the tree.
std::unique_ptr<FeatureModule> makeHierarchyModule(const ModuleMount& mount);

} // namespace brakenvale
