#pragma once

#include "core/modules/feature_module.h"

#include <QList>

namespace brakenvale {

// The feature modules in the order they are mounted. Adding a feature adds one line here.
const QList<FeatureModuleFactory>& featureModules();

// The first of them, which the sign-in page stands on (the shell's frame and gates, the version
// prompts, the sign-in itself): the main window mounts these before the page's first frame and
// the rest after it.
const QList<FeatureModuleFactory>& signInPageModules();

} // namespace brakenvale
