#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// The dashboard: its repository and use cases in the registry, one `DashboardBloc` per window
// and session (made when a page first asks, dropped at sign-out) and the body of "/dashboard".
std::unique_ptr<FeatureModule> makeDashboardModule(const ModuleMount& mount);

} // namespace brakenvale
