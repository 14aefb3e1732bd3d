#pragma once

#include "features/user_wizard/presentation/user_form_trading_handlers.h"

namespace brakenvale {

class ServiceRegistry;

// The trading steps' section saves, updates and catalogues from an engine's registry, added to
// the holder's collaborators; each body is built from the state it is handed.
void addUserFormTradingServices(UserFormServices& services, ServiceRegistry& sl);
// What the trading steps need beyond those: the symbol reads, the spread imports and the
// allowed-exchange cache in the local box.
UserFormTradingServices makeUserFormTradingServices(ServiceRegistry& sl);

} // namespace brakenvale
