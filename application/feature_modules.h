#pragma once

#include "core/modules/feature_module.h"

#include <QList>

namespace brakenvale {

// The feature modules in the order they are mounted. Adding a feature adds one line here.
const QList<FeatureModuleFactory>& featureModules();

} // namespace brakenvale
