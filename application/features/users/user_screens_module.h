#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// The users screens: the search state holder in the registry (a new one per request), the
// Search User dialog of the "User" menu and the "/inactive-user" page.
std::unique_ptr<FeatureModule> makeUserScreensModule(const ModuleMount& mount);

} // namespace brakenvale
