#pragma once

namespace brakenvale {

class ServiceRegistry;

// The settings tabs' repositories and use cases (one each per engine, over the one details
// reader) and their state holders (a new one each time a tab asks).
void registerUserSettingsTabsServices(ServiceRegistry& sl);

} // namespace brakenvale
