#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// The support chat in the registry and the window: its requests, the live toasts and the
// notification sound started with the session, the conversation list's state holder made on
// request, the peer logos, and the empty "/tools/support" page.
std::unique_ptr<FeatureModule> makeSupportChatModule(const ModuleMount& mount);

} // namespace brakenvale
