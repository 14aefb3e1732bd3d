#pragma once

#include "core/modules/feature_module.h"

#include <memory>

namespace brakenvale {

// The profit-and-loss reports: "/profit-loss" with its details dialogs, and the master's
// default report behind the our-net figure.
std::unique_ptr<FeatureModule> makePnlReportsModule(const ModuleMount& mount);

} // namespace brakenvale
