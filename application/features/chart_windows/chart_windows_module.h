#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// The chart windows: in the main engine the launcher (the `ChartWindowOpener` of the
// registry), the closing of every chart window at each sign-out and sign-in, and the main
// window's answer to "window_focus"; in a window engine its native window's channel, the
// engine bridge and the page "/chart-window" that shows the chart of its launch arguments.
std::unique_ptr<FeatureModule> makeChartWindowsModule(const ModuleMount& mount);

} // namespace brakenvale
