#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// Trade surveillance in the registry and the window: the alert requests, the surveillance
// stream and its live alerts over the surveillance pages, the module pages, the alert inbox and
// the per-type settings.
std::unique_ptr<FeatureModule> makeSurveillanceModule(const ModuleMount& mount);

} // namespace brakenvale
