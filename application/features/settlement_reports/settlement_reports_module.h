#pragma once

#include "core/modules/feature_module.h"

#include <memory>

namespace brakenvale {

// The settlement reports: the statement ("/settlement") with its users' dialogs, bill generation
// ("/bill-generate"), the sharing report ("/settlement-with-sharing") and the users' bill
// summary (the tools entry).
std::unique_ptr<FeatureModule> makeSettlementReportsModule(const ModuleMount& mount);

} // namespace brakenvale
