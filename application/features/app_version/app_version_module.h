#pragma once

#include "core/modules/feature_module.h"
#include "features/app_version/presentation/desktop/patch_update_listener.h"

#include <functional>

namespace brakenvale {

class VersionBloc;

// What the sign-in page shows of the version (the narrow face of this feature for others): a
// new version holder for its footer, and the patch prompts' restart and exit.
struct AppVersionPrompts {
    std::function<VersionBloc*()> makeVersionBloc;
    PatchUpdateListener::Options patchOptions{};
};

// The version: the latest-release check offered on the market watch, the patch prompts and the
// version holders (registered as `AppVersionPrompts`).
std::unique_ptr<FeatureModule> makeAppVersionModule(const ModuleMount& mount);

} // namespace brakenvale
