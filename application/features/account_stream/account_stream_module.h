#pragma once

#include "core/modules/feature_module.h"

namespace brakenvale {

// The account event stream: the stream service over the engine's "stream" connection, its
// coordinator with the order alerts, the page and feed registries, the support-chat bus, the
// exchange and symbol filter services and the view user filter. At sign-in the filter scope
// follows the session, the user filter starts afresh and the stream connects; at sign-out the
// filters clear, the stream stops and the session's caches go, each at its place in the
// sign-out's order.
std::unique_ptr<FeatureModule> makeAccountStreamModule(const ModuleMount& mount);

} // namespace brakenvale
