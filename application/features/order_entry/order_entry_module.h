#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// Order entry: the order request and the trade context repositories, the ticket's state
// holders (one order ticket and one submission state holder per engine, a wallet margin state
// holder per request) and the OrderTicketLauncher that every screen opens the ticket through.
// At sign-out an open ticket closes and the submission state starts afresh.
std::unique_ptr<FeatureModule> makeOrderEntryModule(const ModuleMount& mount);

} // namespace brakenvale
