#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// Binary trading: the binary requests with the engine's symbol catalogue and the BINARY
// exchange id (both per session, forgotten at sign-out), the workspace's state holder (a new one
// per request) over the account stream's binary channel, the wallet and the trade sounds, and
// the administrators' and masters' lists of completed binary trades.
std::unique_ptr<FeatureModule> makeBinaryTradingModule(const ModuleMount& mount);

} // namespace brakenvale
