#pragma once

#include "features/user_activity/user_activity_tabs.h"

namespace brakenvale {

class ServiceRegistry;

// The Trades tab's export over the registry's server export launcher and the account stream's
// exchange ids: the server's file for administrators, super administrators and masters, the rows
// written here for anyone else. Empty when no launcher is registered.
decltype(UserActivityTabServices::exportTrades) userTradesServerExportOf(ServiceRegistry& registry);

} // namespace brakenvale
