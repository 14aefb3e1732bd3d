#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// The information tools of the top bar's Tools menu: notification settings, About, the shortcut
// card and the total volume, with the tools route pages.
std::unique_ptr<FeatureModule> makeToolsModule(const ModuleMount& mount);

} // namespace brakenvale
