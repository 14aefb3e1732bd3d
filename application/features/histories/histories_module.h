#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// The histories: "/login-history" (a client is sent to the market watch's "Login History"
// dialog), the login history tool, "/rejection-log" and "/intraday-history".
std::unique_ptr<FeatureModule> makeHistoriesModule(const ModuleMount& mount);

} // namespace brakenvale
