#pragma once

namespace brakenvale {

class ServiceRegistry;

// The wizard's state holders in a registry: one restored-state slot per engine, and a new wizard
// holder (with its own trading handlers) and broker form holder at every request. The users
// module registers them with its own, over the draft, trigger and broker readers it registers.
void registerUserWizardServices(ServiceRegistry& sl);

} // namespace brakenvale
