#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// The shell: the page frame (rail, open-pages strip) around every signed-in page, the plain
// "not available" body of routes whose feature has no page yet, the top bar's session view and
// gates, and its menu actions through the tools the modules registered. Registers the frame's
// services as `ShellServices` for the pages that build a frame of their own (the home page).
std::unique_ptr<FeatureModule> makeShellModule(const ModuleMount& mount);

} // namespace brakenvale
