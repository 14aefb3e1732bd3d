#pragma once

#include "core/modules/feature_module.h"

#include <memory>

namespace brakenvale {

// The audit reports of the Report section. Each group of pages registers itself from its own
// file (`register<Group>Pages`), so the module only lists them.
std::unique_ptr<FeatureModule> makeAuditReportsModule(const ModuleMount& mount);

} // namespace brakenvale
