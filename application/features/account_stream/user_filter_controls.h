#pragma once

// What other features' screens use of the user filter: the engine's shared filter (its state and
// its choice) and the "Username" dropdown over a filter.
#include "features/account_stream/presentation/desktop/view_username_filter_dropdown.h"
#include "features/account_stream/presentation/view_user_filter_cubit.h"
