#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// The Operations administration in the registry: the servers' data source (one per engine) and a
// fresh `ServerBloc` per page.
std::unique_ptr<FeatureModule> makeOperationsModule(const ModuleMount& mount);

} // namespace brakenvale
