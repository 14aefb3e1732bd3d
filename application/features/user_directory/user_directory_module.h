#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// The user directory: the search state holder in the registry (a new one per request), the
// Search User dialog of the "User" menu and the "/inactive-user" page.
std::unique_ptr<FeatureModule> makeUserDirectoryModule(const ModuleMount& mount);

} // namespace brakenvale
