#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// The settings views of the signed-in user: the script master's repository and state holders,
// its "/script-master" page with the exports and the tools menu's dialog; the broker reads and
// the "/broker-list" page with its client dialog.
std::unique_ptr<FeatureModule> makeSettingsViewsModule(const ModuleMount& mount);

} // namespace brakenvale
