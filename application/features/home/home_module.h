#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// The home launcher: the page behind "/home", inside the shell's frame.
std::unique_ptr<FeatureModule> makeHomeModule(const ModuleMount& mount);

} // namespace brakenvale
