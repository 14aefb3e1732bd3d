#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// The order books' pages: "/pending_order-orders" and "/rejected-trade" (the cancelled orders
// book is the rejection log's "Cancel Order" tab, built by that screen with
// makeCancelledOrdersBook).
std::unique_ptr<FeatureModule> makeOrderBooksModule(const ModuleMount& mount);

} // namespace brakenvale
