#pragma once

#include "features/account_stream/presentation/view_user_filter_cubit.h"

#include <memory>

namespace brakenvale {

class ServiceRegistry;

// The lists of the user filter as the engine reads them (the signed-in user's tree, the lists by
// user type or status, the signed-in user recognised).
ViewUserFilterCubit::Sources userFilterSources(ServiceRegistry& sl);

// A user filter of a screen's own: the same lists, with a choice no other screen sees (a dialog
// whose chosen client must not change the user chosen elsewhere). Its choice goes with it.
std::shared_ptr<ViewUserFilterCubit> makeOwnUserFilter(ServiceRegistry& sl);

} // namespace brakenvale
