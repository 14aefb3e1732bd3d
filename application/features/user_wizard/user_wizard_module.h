#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// The user wizard's screens: the "/create-user" page behind its gate (administrators and
// masters only), the kind picker, the create and edit dialogs and the edit opener the user
// lists use.
std::unique_ptr<FeatureModule> makeUserWizardModule(const ModuleMount& mount);

} // namespace brakenvale
