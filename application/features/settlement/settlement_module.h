#pragma once

#include "core/modules/feature_module.h"

#include <memory>

namespace brakenvale {

class ServiceRegistry;
struct SettlementWizardDeps;

// Settlement: the root masters' settlement summaries in the registry.
std::unique_ptr<FeatureModule> makeSettlementModule(const ModuleMount& mount);

// The settlement wizard's use cases and run tracker, as the module registers them in `sl`.
SettlementWizardDeps settlementWizardDeps(ServiceRegistry& sl);

} // namespace brakenvale
