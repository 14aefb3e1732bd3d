#pragma once

#include "core/modules/feature_module.h"

#include <memory>

namespace brakenvale {

// The activity and audit reports.
std::unique_ptr<FeatureModule> makeAuditReportsModule(const ModuleMount& mount);

} // namespace brakenvale
