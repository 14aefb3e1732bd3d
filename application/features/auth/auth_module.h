#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// Sign-in: the authentication services, the session holder, the sign-in page at "/", the
// change-password page and tools, the authenticator tool, and the session holder's side of the
// session hub.
std::unique_ptr<FeatureModule> makeAuthModule(const ModuleMount& mount);

} // namespace brakenvale
