#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// The dashboard: its repository and use cases in the registry, one `DashboardBloc` per window
// (made when a page first asks, kept for the window's life) and the body of "/dashboard".
std::unique_ptr<FeatureModule> makeDashboardModule(const ModuleMount& mount);

} // namespace brakenvale
