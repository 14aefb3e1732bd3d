#pragma once

#include "core/modules/feature_module.h"

#include <memory>

namespace brakenvale {

// The deleted trades book: the "/deleted-trade" page.
std::unique_ptr<FeatureModule> makeDeletedTradesModule(const ModuleMount& mount);

} // namespace brakenvale
