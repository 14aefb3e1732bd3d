#pragma once

#include <memory>

namespace brakenvale {

class ServiceRegistry;
class UserDetailsFilterCaches;

// The activity tabs' services in a registry: the positions, order, rejection, accounting and
// credit readers with their use cases, one shared data source each, and a fresh state holder for
// every tab that asks. The users module registers them with its own.
void registerUserActivityServices(ServiceRegistry& sl);

// The positions' filter option caches the user details dialog warms and drops, over the
// registered position source (none registered: the caches do nothing).
std::shared_ptr<UserDetailsFilterCaches> makeUserActivityFilterCaches(ServiceRegistry& sl);

} // namespace brakenvale
