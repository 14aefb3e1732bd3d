#pragma once

#include "features/user_details/presentation/desktop/user_details_dialog.h"

namespace brakenvale {

class ServiceRegistry;

// The details dialog's equity check over the account stream's exchange lists: an exchange's name
// by id, and whether it is of the equity market. Each is empty when those lists are not
// registered.
void wireUserDetailsEquityExchanges(ServiceRegistry& registry, UserDetailsEquityAccess& access);

} // namespace brakenvale
