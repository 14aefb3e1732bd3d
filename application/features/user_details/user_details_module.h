#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// The user details dialog: its opener in the registry (the user screens and the market watch's
// user picker reach it there), with its tab screens and action dialogs.
std::unique_ptr<FeatureModule> makeUserDetailsModule(const ModuleMount& mount);

} // namespace brakenvale
