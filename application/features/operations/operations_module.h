#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// The Operations administration in the registry: the data sources of the servers, the inactivity
// policies and the message settings (one each per engine), and a fresh state holder per page.
std::unique_ptr<FeatureModule> makeOperationsModule(const ModuleMount& mount);

} // namespace brakenvale
